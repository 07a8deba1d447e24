#include "picture/decode/IconMaker.h"

#include "bytes/CheckedSize.h"
#include "picture/decode/Dib.h"
#include "picture/decode/PngImage.h"

// One image of an ICO or CUR file, as a DIB (header fields, colour table and rows in
// Dib.h):
//   information header, 40 bytes or more; its height counts the colour bits and the
//     AND mask, so twice the icon's; compression 0 only
//   colour table right after the header, for 1, 4 and 8 bits
//   colour bits, bottom row first, rows padded to 4 bytes; 32 bits hold blue, green,
//     red, alpha
//   AND mask, 1 bit per pixel, bottom row first, rows padded to 4 bytes
// The platform draws such an icon as (screen AND mask) XOR colour: where the mask bit
// is 0 the colour shows; where it is 1 over black the screen shows through (made
// transparent here); where it is 1 over any other colour the screen is inverted by that
// colour. A box's background is white, so such a pixel is made opaque in the colour's
// inverse, which is what the platform leaves on white.
// A 32-bit image whose alpha bytes are not all zero takes its transparency from them
// and may leave the mask out; every other image needs its mask. An index past the
// end of the colour table is drawn opaque black. Or the image is a PNG file.

namespace {

constexpr std::uint32_t opaque = 0xFF000000u;

bool supportedBits(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// What a white screen becomes under a pixel whose mask bit is 1: itself (transparent)
// under black, else the colour's inverse.
std::uint32_t overWhite(std::uint32_t colour) {
    const std::uint32_t rgb = colour & 0x00FFFFFFu;
    return rgb == 0 ? 0u : opaque | (0x00FFFFFFu ^ rgb);
}

void applyMaskRow(const std::uint8_t* mask, std::uint32_t* dst, std::size_t width) {
    for (std::size_t x = 0; x < width; ++x)
        if ((mask[x / 8] >> (7 - x % 8)) & 1)
            dst[x] = overWhite(dst[x]);
}

bool hasAlpha(const std::vector<std::uint32_t>& argb) {
    for (std::uint32_t p : argb)
        if (p >> 24)
            return true;
    return false;
}

// The icon's size: the one asked for, else the header's width and half its height.
std::optional<IconSize> sizeToRead(const DibHeader& header, std::optional<IconSize> size) {
    if (size)
        return size->width > 0 && size->height > 0 ? size : std::nullopt;
    if (header.width <= 0 || header.height < 2)
        return std::nullopt;
    return IconSize{header.width, header.height / 2};
}

std::optional<MadeIcon> makeFromDib(ByteView image, std::optional<IconSize> wanted) {
    const auto header = readDibHeader(image);
    if (!header || header->headerSize < dibHeaderMinSize || header->compression != 0 ||
        !supportedBits(header->bits))
        return std::nullopt;
    const auto size = sizeToRead(*header, wanted);
    if (!size)
        return std::nullopt;
    const int bits = header->bits;

    const auto outSize = checkedSize(size->width, size->height, 4);
    const auto colourStride = checkedStride(size->width, bits, 4),
               maskStride = checkedStride(size->width, 1, 4);
    if (!outSize || !colourStride || !maskStride)
        return std::nullopt;
    const std::uint64_t tableEntries = header->tableEntries();
    const auto table = checkedRange(image, header->headerSize, tableEntries * 4);
    if (!table)
        return std::nullopt;
    const std::uint64_t coloursAt = std::uint64_t{header->headerSize} + tableEntries * 4;
    const auto w = static_cast<std::size_t>(size->width),
               rows = static_cast<std::size_t>(size->height);
    const auto colours = checkedRange(image, coloursAt, std::uint64_t{*colourStride} * rows);
    if (!colours)
        return std::nullopt;
    const auto mask = checkedRange(image, coloursAt + std::uint64_t{*colourStride} * rows,
                                   std::uint64_t{*maskStride} * rows);

    const DibPalette palette =
        readDibPalette(table->data(), static_cast<std::size_t>(tableEntries), bits);
    MadeIcon icon;
    icon.width = size->width;
    icon.height = size->height;
    icon.argb.resize(*outSize / 4);
    for (std::size_t y = 0; y < rows; ++y)
        dibRowToArgb(colours->data() + (rows - 1 - y) * *colourStride, icon.argb.data() + y * w, w,
                     bits, palette);

    if (bits == 32 && hasAlpha(icon.argb))
        return icon;
    if (!mask)
        return std::nullopt;
    if (bits == 32) // no alpha: opaque unless masked
        for (std::uint32_t& p : icon.argb)
            p |= opaque;
    for (std::size_t y = 0; y < rows; ++y)
        applyMaskRow(mask->data() + (rows - 1 - y) * *maskStride, icon.argb.data() + y * w, w);
    return icon;
}

} // namespace

std::optional<MadeIcon> makeIconFromImage(ByteView image, std::optional<IconSize> size) {
    if (isPngImage(image))
        return readPngImage(image);
    return makeFromDib(image, size);
}

int iconImageBits(ByteView image) {
    if (isPngImage(image))
        return 0;
    const auto header = readDibHeader(image);
    return header ? header->bits : 0;
}
