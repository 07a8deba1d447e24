#pragma once
// MadeIcon: an icon as the icon maker makes it, from a DIB or a PNG image.
#include <cstdint>
#include <vector>

struct MadeIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // width * height 0xAARRGGBB, top row first, not premultiplied
};
