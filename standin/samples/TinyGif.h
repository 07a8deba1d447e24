#pragma once
// A small GIF89a writer for the sample pictures: one global palette of 256 colours,
// looping animation frames that each cover the whole picture.
//
// Layout written: "GIF89a"; logical screen (width, height, global table flag, 8 bits
// of colour resolution and size 7); the 768-byte colour table; the NETSCAPE2.0
// application extension asking for endless looping; then per frame a graphic control
// extension (the delay) and an image descriptor (0, 0, width, height, no local
// table) followed by LZW data in sub-blocks of at most 255 bytes; finally 0x3B.
//
// The LZW data uses minimum code size 8 and writes every pixel as its own literal
// code, sending a clear code often enough that the code width stays 9 bits: larger
// than a real compressor's output, but simple and valid for any decoder.
#include "bytes/ByteBlock.h"

#include <array>
#include <cstdint>
#include <vector>

namespace samples {

using GifPalette = std::array<std::array<std::uint8_t, 3>, 256>;

// frames: each width * height palette indices, top row first.
ByteBlock writeLoopingGif(int width, int height, const GifPalette& palette,
                          const std::vector<std::vector<std::uint8_t>>& frames, int delayCentiseconds);

}  // namespace samples
