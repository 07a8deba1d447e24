/*
 * Sleeps in slices, checking the interrupt flag and the time before each one.
 */
#include "picture/animation/SleepingClock.h"

#include <windows.h>

#include <algorithm>

void SleepingClock::waitUntil(TimePoint until) {
    while (!interrupted) {
        const TimePoint from = now();
        if (from >= until)
            return;
        const TimePoint::duration left = until - from;
        // Rounded up, so that a remainder under a millisecond still sleeps 1 ms rather than 0.
        const auto step = std::chrono::ceil<std::chrono::milliseconds>(
            std::min<TimePoint::duration>(left, slice));
        Sleep(static_cast<DWORD>(step.count()));
    }
}
