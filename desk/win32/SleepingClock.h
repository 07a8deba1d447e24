#pragma once
// SleepingClock: the animation clock of the Windows program. Its waits are plain sleeps
// (Sleep) and an interrupt is a flag the next wait looks at: the player waits in steps
// of at most 10 ms and looks for a stop between them, so a stop is still noticed within
// a step. Under Wine a sleep stays in the process, where a timed wait on a condition
// variable or an event is a round trip to the wineserver each time.
#include "picture/animation/AnimationClock.h"

#include <atomic>

class SleepingClock final : public AnimationClock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    // Sleeps until `until` (whole milliseconds, rounded up); returns at once once
    // interrupted, but does not cut a sleep short.
    void waitUntil(TimePoint until) override;
    void interrupt() override { interrupted = true; }

private:
    std::atomic<bool> interrupted{false};
};
