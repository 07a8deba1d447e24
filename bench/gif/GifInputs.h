#pragma once
// The GIFs the benchmarks decode, built in code with the fixtures' LZW encoder:
// gradients with ordered dither and a little noise in 256 colours, roughly what a
// photo-like GIF compresses to.
#include "bytes/ByteBlock.h"

#include <cstddef>
#include <string>
#include <vector>

struct GifInput {
    std::string name;
    ByteBlock bytes;
    std::size_t pixels = 0; // the sum of every image's width x height
};

// An avatar-sized animation (100 x 100, 12 frames), a large still picture
// (1200 x 900), and a long animation of many frames (300 of 120 x 90).
std::vector<GifInput> benchGifs();

// A 100 x 100 animation at `delay` hundredths of a second a frame, for the CPU check.
ByteBlock avatarAnimation(int delay);
