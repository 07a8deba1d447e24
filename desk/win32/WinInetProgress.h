#pragma once
// WinInetProgress: how far one asynchronous WinINet request has come, as its status
// callback reports it, and a wait for it that ends at a deadline.
//
// The layer opens its root asynchronous, so a call that would block (sending a request,
// reading a body that has not come) returns at once and WinINet carries it on one of
// its own threads. The caller waits here for the call's completion, no longer than its
// deadline allows; past it the call is given up. WinINet may go on with a call given up
// (under Wine it does, until its own time-outs end it), so the record a callback writes
// to lives as long as WinINet's request object: it is found by the context number the
// request was opened with, and dropped when WinINet reports the handle closing.
#include "desk/win32/ExchangeDeadlines.h"

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace internet {

class WinInetProgress {
public:
    // secure: the request goes over TLS, so its connection is ready only once TLS is up.
    explicit WinInetProgress(bool secure);
    ~WinInetProgress();
    WinInetProgress(const WinInetProgress&) = delete;
    WinInetProgress& operator=(const WinInetProgress&) = delete;

    // Before each call that may complete later.
    void expectCompletion();

    // Waits until the call completes. limit tells, each time it is asked, when the
    // wait must end (nothing: no end); it is asked again whenever the connection
    // becomes ready. False when the limit passed first.
    template <typename Limit>
    bool waitForCompletion(Limit limit);

    bool succeeded() const;
    std::uint32_t error() const;
    // The request's connection has been set up: name lookup, connect, any proxy tunnel
    // and TLS are behind it, and the request itself is being sent.
    bool connectionReady() const;

    // The status callback of the layer's root: finds the record by context.
    static void CALLBACK statusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                        DWORD infoLength);
    // Keeps progress until WinINet closes the request opened with the context returned.
    static DWORD_PTR enrol(const std::shared_ptr<WinInetProgress>& progress);
    // For a context no request was opened with.
    static void withdraw(DWORD_PTR context);

private:
    void onStatus(HINTERNET handle, DWORD status, const void* info, DWORD infoLength);
    // Waits for a signal until until; false when it passed.
    bool waitSignal(std::optional<SteadyTime> until) const;

    HANDLE signal;  // auto-reset: set on completion and when the connection becomes ready
    bool secure;
    mutable std::mutex lock;
    bool completed = false;
    bool ready = false;
    bool result = false;
    std::uint32_t failure = 0;
};

template <typename Limit>
bool WinInetProgress::waitForCompletion(Limit limit) {
    while (true) {
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (completed)
                return true;
        }
        const std::optional<SteadyTime> until = limit();
        if (until && std::chrono::steady_clock::now() >= *until)
            return false;
        waitSignal(until);
    }
}

}  // namespace internet
