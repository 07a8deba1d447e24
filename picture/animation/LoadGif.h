#pragma once
// Loading GIF bytes for a picture box: a still picture, or an animation to play.
#include "bytes/ByteBlock.h"
#include "picture/animation/BoxAnimation.h"

// A GIF with one image (or any GIF when animate is off) gives its first image as a
// still picture; a GIF with more gives a GifPlayer on the real clock, not yet started.
// Bytes that cannot be read, or a screen too large to hold, give neither.
GifLoadResult loadGif(ByteView bytes, bool animate);
