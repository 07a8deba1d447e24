#pragma once
// The clock a box's animation keeps real time by: a SteadyClock, or on Windows a
// SleepingClock (see there why).
#include "picture/animation/AnimationClock.h"

#include <memory>

std::unique_ptr<AnimationClock> makeRealClock();
