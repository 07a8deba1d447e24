#pragma once
// Unfiltered PNG rows of any colour type and bit depth as 8-bit 0xAARRGGBB pixels: grey
// widened, palettes looked up, tRNS turned into alpha, 16-bit samples cut to their high
// byte, alpha kept as stored (not premultiplied).
#include "picture/decode/PngChunks.h"

#include <array>
#include <cstddef>
#include <cstdint>

class PngPixelRows {
public:
    explicit PngPixelRows(const PngChunks& chunks);

    // The `width` pixels of one unfiltered row (which holds them all).
    void toArgb(const std::uint8_t* row, std::uint32_t* out, std::size_t width) const;

private:
    enum class Kind { Indexed, Grey16, GreyAlpha8, GreyAlpha16, Rgb8, Rgb16, RgbAlpha8, RgbAlpha16 };

    Kind kind;
    int bitDepth;
    // Indexed rows (palettes, and grey of up to 8 bits): each value's pixel.
    std::array<std::uint32_t, 256> table{};
    bool keyed = false;
    std::array<std::uint16_t, 3> key{};
};
