#pragma once
// The real AnimationClock: std::chrono's steady clock, and a condition variable that
// an interrupt wakes.
#include "picture/animation/AnimationClock.h"

#include <condition_variable>
#include <mutex>

class SteadyClock final : public AnimationClock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void waitUntil(TimePoint until) override;
    void interrupt() override;

private:
    std::mutex lock;
    std::condition_variable woken;
    bool interrupted = false;
};
