#pragma once
// The passes of a PNG's image data: one for a plain picture, the seven non-empty ones
// of Adam7 at most for an interlaced one, each a run of filtered rows.
#include "picture/decode/PngChunks.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One pass of the picture: its pixels are at (x0 + i * dx, y0 + j * dy).
struct PngPass {
    std::uint32_t x0 = 0, y0 = 0, dx = 1, dy = 1;
    std::uint32_t width = 0, height = 0;
    std::size_t rowBytes = 0; // without the filter byte

    std::size_t stride() const { return rowBytes + 1; }
};

// The passes that have pixels, in the order their rows are stored.
std::vector<PngPass> pngPasses(const PngHeader& header);

// Bytes of the inflated image data: each pass's rows, each with its filter byte. The
// sides are at most 2^16 and a pixel 64 bits, so this cannot overflow.
std::uint64_t pngFilteredBytes(const std::vector<PngPass>& passes);

// Whether the two bytes a zlib stream begins with name deflate with a window of at most
// 32 KiB and no preset dictionary.
bool pngZlibHeaderValid(std::uint8_t cmf, std::uint8_t flg);
