/*
 * Turns a PNG header into the passes its image data is stored in (the seven Adam7 patterns, or one
 * covering every pixel), skipping any pass with no pixels, and sizes each pass's rows; the summed
 * filtered bytes bound the inflated data.
 */
#include "picture/decode/PngPasses.h"

#include <span>

std::vector<PngPass> pngPasses(const PngHeader& header) {
    static constexpr PngPass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr PngPass whole[] = {{0, 0, 1, 1}};
    std::vector<PngPass> passes;
    for (PngPass pass : header.interlaced ? std::span<const PngPass>(adam7) : std::span<const PngPass>(whole)) {
        if (header.width <= pass.x0 || header.height <= pass.y0)
            continue; // an empty pass has no rows, not even filter bytes
        // Rounds up: width 10 in the pass at x0 4, dx 8 gives (10 - 4 + 7) / 8 = 1 pixel, column
        // 4.
        pass.width = (header.width - pass.x0 + pass.dx - 1) / pass.dx;
        pass.height = (header.height - pass.y0 + pass.dy - 1) / pass.dy;
        // Bits rounded up to whole bytes: 3 pixels of 1 bit give (3 + 7) / 8 = 1 byte.
        pass.rowBytes = (std::size_t{pass.width} * static_cast<unsigned>(header.bitsPerPixel()) + 7) / 8;
        passes.push_back(pass);
    }
    return passes;
}

std::uint64_t pngFilteredBytes(const std::vector<PngPass>& passes) {
    std::uint64_t total = 0;
    for (const PngPass& pass : passes)
        total += std::uint64_t{pass.height} * pass.stride();
    return total;
}

bool pngZlibHeaderValid(std::uint8_t cmf, std::uint8_t flg) {
    // The two bytes read as one big-endian number must be a multiple of 31.
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (unsigned{cmf} << 8 | flg) % 31 == 0 && (flg & 0x20) == 0;
}
