/*
 * Chooses the real clock type at compile time: SleepingClock on Windows, SteadyClock elsewhere.
 */
#include "picture/animation/RealClock.h"

#ifdef _WIN32
#include "picture/animation/SleepingClock.h"
using RealClock = SleepingClock;
#else
#include "picture/animation/SteadyClock.h"
using RealClock = SteadyClock;
#endif

std::unique_ptr<AnimationClock> makeRealClock() { return std::make_unique<RealClock>(); }
