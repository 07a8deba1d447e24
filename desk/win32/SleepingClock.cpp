/*
 * Sleeps out the time left until a given point, rounded up to whole milliseconds, unless
 * interrupted.
 */
#include "desk/win32/SleepingClock.h"

#include <windows.h>

void SleepingClock::waitUntil(TimePoint until) {
    if (interrupted) return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now());
    if (left.count() > 0) Sleep(static_cast<DWORD>(left.count()));
}
