#pragma once
// The peers of the PNG benchmark, each giving 32-bit pixels of the same picture.
#include "bytes/ByteBlock.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

// Qt's PNG reader, its image converted to non-premultiplied ARGB32: the same
// 0xAARRGGBB values as our decoder. A null image when it fails.
QImage decodeWithQt(ByteView bytes);

// stb_image asked for four channels (red, green, blue, alpha bytes: our values with
// red and blue swapped; no pass swaps them, which favours stb_image). Gives the pixel
// count, 0 when it fails.
std::size_t decodeWithStb(ByteView bytes);

// The same, keeping stb_image's pixels, to check them against ours.
std::vector<std::uint8_t> stbPixels(ByteView bytes);
