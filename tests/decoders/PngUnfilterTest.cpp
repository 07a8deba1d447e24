// The Paeth filter's ties, on every width of pixel a row can step by: where the pixel
// above (b) and the one above-left (c) are equally near a + b - c, b wins; where the one
// to the left (a) is as near as either, a wins.
#include "picture/decode/PngUnfilter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// A row of two pixels, filtered with Paeth, whose second pixel's every byte has left
// `a`, above `b` and above-left `c`, and a stored difference of 0: the row's second
// pixel once undone, byte for byte.
std::vector<std::uint8_t> secondPixelAfterPaeth(std::size_t pixelBytes, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    std::vector<std::uint8_t> above(2 * pixelBytes, c), row(2 * pixelBytes, 0);
    for (std::size_t i = 0; i < pixelBytes; ++i) {
        above[pixelBytes + i] = b;
        row[i] = static_cast<std::uint8_t>(a - c); // the first pixel predicts from above: c + (a - c) = a
    }
    EXPECT_TRUE(unfilterPngRow(4, row.data(), above.data(), row.size(), pixelBytes));
    return {row.begin() + static_cast<std::ptrdiff_t>(pixelBytes), row.end()};
}

TEST(PngPaeth, TiesGoToLeftThenAbove) {
    const struct {
        const char* what;
        std::uint8_t a, b, c, expected;
    } cases[] = {
        // pa = |b - c| = 4, pb = |a - c| = 2, pc = |a + b - 2c| = 2: b, not c.
        {"above and above-left tie, nearer than left", 0, 6, 2, 6},
        // pa = 2, pb = 4, pc = 2: a, not c.
        {"left and above-left tie", 6, 0, 2, 6},
        // pa = 3, pb = 3, pc = 0: c.
        {"above-left nearest", 10, 4, 7, 7},
        // pa = 0, pb = 0, pc = 0: a.
        {"all alike", 9, 9, 9, 9},
    };
    for (const std::size_t pixelBytes : {1u, 2u, 3u, 4u, 6u, 8u}) {
        for (const auto& c : cases) {
            EXPECT_EQ(secondPixelAfterPaeth(pixelBytes, c.a, c.b, c.c), std::vector<std::uint8_t>(pixelBytes, c.expected))
                << c.what << ", " << pixelBytes << "-byte pixels";
        }
    }
}

} // namespace
