#pragma once
// SleepingClock: the real AnimationClock of the Windows program. now() is std::chrono's
// steady clock; a wait is slept in slices of at most `slice`, the interrupt flag looked
// at before each, so an interrupt ends a wait in progress within one slice. A plain
// Sleep stays inside the program under Wine, where every timed wait on a kernel object
// (as a condition variable's) is a round trip to the wineserver: with the player's
// worker waiting in 10 ms steps, those round trips were most of an animating box's CPU.
#include "picture/animation/AnimationClock.h"

#include <atomic>
#include <chrono>

class SleepingClock final : public AnimationClock {
public:
    static constexpr std::chrono::milliseconds slice{10};

    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void waitUntil(TimePoint until) override;
    void interrupt() override { interrupted = true; }

private:
    std::atomic<bool> interrupted{false};
};
