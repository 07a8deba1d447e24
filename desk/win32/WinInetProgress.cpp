/*
 * Keeps a shared record for each asynchronous WinINet request, which the status callback updates
 * and the caller waits on. enrol files the record under a fresh context number in a process-wide
 * roll. statusCallback finds the record by that number, passes completion and connection-ready
 * reports to onStatus, and drops the entry on the handle-closing report. onStatus sets the
 * auto-reset event that waitSignal waits on. The caller clears the outcome with expectCompletion
 * before each call, then reads succeeded and error.
 */
#include "desk/win32/WinInetProgress.h"

#include <algorithm>
#include <map>

namespace internet {

namespace {

struct Enrolled {
    std::mutex lock;
    DWORD_PTR lastContext = 0;
    std::map<DWORD_PTR, std::shared_ptr<WinInetProgress>> byContext;
};

// WinINet's threads may still report on requests given up while the process ends, after
// static objects are destroyed: the roll is made once and kept to the very end.
Enrolled& enrolled() {
    static Enrolled& roll = *std::make_unique<Enrolled>().release();
    return roll;
}

// The shared_ptr is copied under the lock, so the record stays alive while onStatus runs even
// after its entry is erased. With forget, the entry is removed in the same locked step. An unknown
// context gives null.
std::shared_ptr<WinInetProgress> progressOf(DWORD_PTR context, bool forget) {
    Enrolled& roll = enrolled();
    const std::lock_guard<std::mutex> guard(roll.lock);
    const auto found = roll.byContext.find(context);
    if (found == roll.byContext.end())
        return nullptr;
    std::shared_ptr<WinInetProgress> progress = found->second;
    if (forget)
        roll.byContext.erase(found);
    return progress;
}

// TLS is up on the request's connection.
bool tlsUp(HINTERNET request) {
    DWORD flags = 0;
    DWORD size = sizeof flags;
    return InternetQueryOptionA(request, INTERNET_OPTION_SECURITY_FLAGS, &flags, &size) != FALSE &&
           (flags & SECURITY_FLAG_SECURE) != 0;
}

}  // namespace

WinInetProgress::WinInetProgress(bool isSecure)
    : signal(CreateEventW(nullptr, FALSE, FALSE, nullptr)), secure(isSecure) {}

WinInetProgress::~WinInetProgress() {
    if (signal != nullptr)
        CloseHandle(signal);
}

void WinInetProgress::expectCompletion() {
    const std::lock_guard<std::mutex> guard(lock);
    completed = false;
    result = false;
    failure = 0;
}

bool WinInetProgress::succeeded() const {
    const std::lock_guard<std::mutex> guard(lock);
    return completed && result;
}

std::uint32_t WinInetProgress::error() const {
    const std::lock_guard<std::mutex> guard(lock);
    return failure;
}

bool WinInetProgress::connectionReady() const {
    const std::lock_guard<std::mutex> guard(lock);
    return ready;
}

bool WinInetProgress::waitSignal(std::optional<SteadyTime> until) const {
    DWORD milliseconds = INFINITE;
    if (until) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - std::chrono::steady_clock::now());
        // Clamped to 0..INFINITE-1 so a deadline already passed polls without blocking, and a far
        // one never becomes INFINITE. For example, 1.2 ms left rounds up to a 2 ms wait.
        milliseconds = static_cast<DWORD>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INFINITE - 1));
    }
    return WaitForSingleObject(signal, milliseconds) == WAIT_OBJECT_0;
}

DWORD_PTR WinInetProgress::enrol(const std::shared_ptr<WinInetProgress>& progress) {
    Enrolled& roll = enrolled();
    const std::lock_guard<std::mutex> guard(roll.lock);
    if (++roll.lastContext == 0)  // WinINet reports nothing for context 0
        ++roll.lastContext;
    roll.byContext[roll.lastContext] = progress;
    return roll.lastContext;
}

void WinInetProgress::withdraw(DWORD_PTR context) { progressOf(context, true); }

void CALLBACK WinInetProgress::statusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                              DWORD infoLength) {
    // Only the handle-closing report erases the entry; the record itself lives until the last
    // shared_ptr to it, here or the caller's, goes.
    const auto progress = progressOf(context, status == INTERNET_STATUS_HANDLE_CLOSING);
    if (progress)
        progress->onStatus(handle, status, info, infoLength);
}

void WinInetProgress::onStatus(HINTERNET handle, DWORD status, const void* info, DWORD infoLength) {
    // The outcome is read only when info holds a whole INTERNET_ASYNC_RESULT; any shorter report
    // falls to the final return and signals nothing.
    if (status == INTERNET_STATUS_REQUEST_COMPLETE && info != nullptr && infoLength >= sizeof(INTERNET_ASYNC_RESULT)) {
        const auto& outcome = *static_cast<const INTERNET_ASYNC_RESULT*>(info);
        const std::lock_guard<std::mutex> guard(lock);
        completed = true;
        result = outcome.dwResult != 0;
        failure = outcome.dwError;
    } else if (status == INTERNET_STATUS_SENDING_REQUEST) {
        // Through a proxy, a secure request first sends the tunnel's CONNECT: its
        // connection is ready only once TLS is up, at the request sent after it.
        const bool nowReady = !secure || tlsUp(handle);
        const std::lock_guard<std::mutex> guard(lock);
        // Readiness is recorded and signalled once: a SENDING_REQUEST before TLS is up, or any
        // after the first ready one, returns without waking the waiter.
        if (!nowReady || ready)
            return;
        ready = true;
    } else {
        return;
    }
    // Reached only on completion or first readiness. The event auto-resets, so one wait wakes, and
    // waitForCompletion rechecks completed and asks its limit again.
    SetEvent(signal);
}

}  // namespace internet
