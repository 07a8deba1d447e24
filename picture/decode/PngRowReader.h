#pragma once
// Filtered rows of PNG image data in, pixels out. Each row is first copied out beside
// the row before it, so its filter is undone there and its pixels written to their
// places in the picture without touching any filtered row that comes later: those may
// lie in the pixel array itself (PngInPlace.cpp).
#include "picture/decode/PngChunks.h"
#include "picture/decode/PngPasses.h"
#include "picture/decode/PngPixelRows.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PngRowReader {
public:
    // Rows of the picture's `passes` into `into`, its width x height 0xAARRGGBB values.
    PngRowReader(const PngChunks& chunks, const std::vector<PngPass>& passes, std::uint32_t* into);

    // Begins the rows of `pass`: the row above its first is zeros.
    void startPass(const PngPass& pass);

    // The pass's next row, its filter byte first (pass.stride() bytes). False for an
    // unknown filter type.
    bool take(const std::uint8_t* filtered);

private:
    std::uint32_t width;
    std::size_t pixelBytes;
    PngPixelRows rows;
    std::uint32_t* pixels;
    PngPass pass;
    std::uint32_t rowInPass = 0;
    std::vector<std::uint8_t> scratch; // two rows of the widest pass, filter byte first
    std::uint8_t* current;
    std::uint8_t* above;
    std::vector<std::uint32_t> line; // an interlaced pass's row before it is spread out
};
