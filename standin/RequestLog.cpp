/*
 * Keeps received requests in memory under one mutex. A condition variable wakes waitFor callers
 * after each record, and an optional sink callback sees each request too.
 */
#include "standin/RequestLog.h"

#include <utility>

namespace standin {

void RequestLog::record(const LoggedRequest& request) {
    // The sink is copied under the lock and called after it is released. A sink that calls back
    // into the log therefore does not deadlock, and a setSink during the call does not change
    // which sink runs.
    Sink logSink;
    {
        std::lock_guard lock(mutex);
        log.push_back(request);
        logSink = sink;
    }
    recorded.notify_all();
    if (logSink) logSink(request);
}

void RequestLog::setSink(Sink newSink) {
    std::lock_guard lock(mutex);
    sink = std::move(newSink);
}

std::vector<LoggedRequest> RequestLog::requests() const {
    std::lock_guard lock(mutex);
    return log;
}

void RequestLog::clear() {
    std::lock_guard lock(mutex);
    // clear wakes nobody. A later waitFor counts only requests recorded after the clear.
    log.clear();
}

bool RequestLog::waitFor(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex);
    return recorded.wait_for(lock, timeout, [&] { return log.size() >= count; });
}

}  // namespace standin
