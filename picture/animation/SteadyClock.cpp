/*
 * Waits on a condition variable until the deadline or an interrupt; the flag is set under the
 * lock, so no waiter misses it.
 */
#include "picture/animation/SteadyClock.h"

void SteadyClock::waitUntil(TimePoint until) {
    std::unique_lock guard(lock);
    woken.wait_until(guard, until, [this] { return interrupted; });
}

void SteadyClock::interrupt() {
    {
        const std::lock_guard guard(lock);
        interrupted = true;
    }
    woken.notify_all();
}
