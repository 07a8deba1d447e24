#pragma once
// The icon maker: an icon made from one image of an ICO or CUR file, with its
// transparency, the way the platform makes one from an icon resource.
#include "bytes/ByteBlock.h"
#include "picture/decode/MadeIcon.h"

#include <optional>

struct IconSize {
    int width = 0;
    int height = 0;
};

// The platform's default icon size.
inline constexpr IconSize defaultIconSize{32, 32};

// image: a DIB (information header whose height counts the colour bits and the AND
// mask; 1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed) or a PNG file. The icon is
// as wide as the header says and half its stored height tall; or, given `size`, the
// DIB's colour bits and mask are read as an image of that size whatever the header's
// width and height say. A PNG is always read at its own size. A set AND mask bit makes
// a black pixel transparent and any other colour its inverse, opaque (how the platform
// draws it on the box's white background); a 32-bit image whose alpha is not all zero
// takes its alpha instead.
// Nothing when the image is damaged, unsupported or needs more than the decoded-picture
// limit.
std::optional<MadeIcon> makeIconFromImage(ByteView image,
                                          std::optional<IconSize> size = std::nullopt);

// The bits per pixel a DIB image's header gives; 0 for a PNG or a cut-off header.
int iconImageBits(ByteView image);
