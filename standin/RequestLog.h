#pragma once
// The stand-in's log of every request it received, in memory, oldest first: filled
// from the connections' threads, read and awaited by tests.
#include "standin/LoggedRequest.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace standin {

class RequestLog {
public:
    using Sink = std::function<void(const LoggedRequest&)>;

    // Adds the request, wakes those waiting, then passes it to the sink (on the
    // caller's thread, outside the lock).
    void record(const LoggedRequest& request);
    void setSink(Sink sink);

    std::vector<LoggedRequest> requests() const;  // copies
    void clear();
    // Waits until at least count requests were recorded; false on time-out.
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex mutex;
    mutable std::condition_variable recorded;
    std::vector<LoggedRequest> log;
    Sink sink;
};

}  // namespace standin
