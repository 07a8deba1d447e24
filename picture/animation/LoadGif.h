#pragma once
// Loading GIF bytes for a picture box: a still picture, or an animation to play.
#include "bytes/ByteBlock.h"
#include "picture/animation/AnimationClock.h"
#include "picture/animation/BoxAnimation.h"

#include <functional>
#include <memory>

// A GIF with one image (or any GIF when animate is off) gives its first image as a
// still picture; a GIF with more gives a GifPlayer on the real clock, not yet started,
// or its first image as a still picture where the screen is too large to animate
// within the decode limit (see GifAnimator::open). Bytes that cannot be read, or a
// screen too large to hold even still, give neither.
GifLoadResult loadGif(ByteView bytes, bool animate);

// The same, the player keeping time by a clock makeClock makes (a platform's own).
using AnimationClockMaker = std::function<std::unique_ptr<AnimationClock>()>;
GifLoadResult loadGifWithClock(ByteView bytes, bool animate, const AnimationClockMaker& makeClock);
