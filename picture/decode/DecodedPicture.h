#pragma once
// DecodedPicture: the decoded form of a picture box's bytes, in one of four pixel forms.
#include "picture/decode/PictureFormat.h"
#include "picture/decode/PixelBytes.h"

#include <array>
#include <cstdint>
#include <vector>

enum class PixelForm {
    Rgb24,    // rows of width * 3 bytes, red, green, blue; top row first; no padding
    Icon,     // argb: width * height 0xAARRGGBB values, not premultiplied; top row first
              // (icons, cursors and PNG pictures)
    Palette8, // rows of width bytes, each an index into palette; top row first
    Mono1,    // rows of (width + 7) / 8 bytes, most significant bit first; 1 white, 0 black
};

struct DecodedPicture {
    PictureFormat format = PictureFormat::Unrecognised;
    int width = 0;  // natural size, used for placement
    int height = 0;
    PixelForm form = PixelForm::Rgb24;
    PixelBytes pixels;                       // Rgb24, Palette8, Mono1
    std::vector<std::uint32_t> argb;         // Icon
    std::array<std::uint32_t, 256> palette{}; // Palette8: 0x00RRGGBB
};
