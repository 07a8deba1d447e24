#pragma once
// The icon maker: an icon made from one image of an ICO or CUR file, with its
// transparency, the way the platform makes one from an icon resource.
#include "bytes/ByteBlock.h"

#include <cstdint>
#include <optional>
#include <vector>

struct MadeIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // width * height 0xAARRGGBB, top row first, not premultiplied
};

// image: a DIB (information header whose height counts the colour bits and the AND
// mask; 1, 4, 8, 24 or 32 bits per pixel, uncompressed) or a PNG file. The icon is
// as wide as the header says and half its stored height tall (a PNG: its own size).
// The AND mask makes pixels transparent; a 32-bit image whose alpha is not all zero
// takes its alpha instead. Nothing when the image is damaged, unsupported or needs
// more than the decoded-picture limit.
std::optional<MadeIcon> makeIconFromImage(ByteView image);
