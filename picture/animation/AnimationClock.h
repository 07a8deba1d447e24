#pragma once
// The clock an animation's worker keeps time by: a steady now() and a wait that a stop
// can cut short. Tests stand in a clock of their own, so timing is checked without
// waiting real time.
#include <chrono>

class AnimationClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~AnimationClock() = default;

    virtual TimePoint now() = 0;

    // Returns at `until`, or sooner once interrupt() has been called: from then on every
    // wait returns at once. A clock may let a wait already in progress run to its end
    // (the player waits in steps short enough for that).
    virtual void waitUntil(TimePoint until) = 0;

    // Cuts short every later wait, and the one in progress where the clock can. Any
    // thread may call it.
    virtual void interrupt() = 0;
};
