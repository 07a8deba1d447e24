#include "picture/decode/IconMaker.h"

#include "bytes/CheckedSize.h"
#include "bytes/LittleEndian.h"
#include "picture/decode/PngImage.h"

#include <array>
#include <bit>
#include <cstring>

// One image of an ICO or CUR file, as a DIB:
//   information header: size (u32, at 0; the colour table follows it), width (i32, 4),
//     height (i32, 8; counts the colour bits and the AND mask, so twice the icon's),
//     planes (u16, 12), bits per pixel (u16, 14), compression (u32, 16; 0 only), ...,
//     used colours (u32, 32)
//   colour table for 1, 4 and 8 bits: used colours (or 2^bits) entries of blue, green,
//     red, reserved
//   colour bits, bottom row first, rows padded to 4 bytes; 32 bits hold blue, green,
//     red, alpha
//   AND mask, 1 bit per pixel, bottom row first, rows padded to 4 bytes; 1 is transparent
// A 32-bit image whose alpha bytes are not all zero takes its transparency from them
// and may leave the mask out; every other image needs its mask. An index past the
// end of the colour table is drawn opaque black. Or the image is a PNG file.

namespace {

constexpr std::size_t minHeaderSize = 40;
constexpr std::uint32_t opaque = 0xFF000000u;

using Palette = std::array<std::uint32_t, 256>;

struct DibLayout {
    std::size_t width, height;
    int bits;
    std::size_t colourStride, maskStride;
    const std::uint8_t* colours; // bottom row first
    const std::uint8_t* mask;    // bottom row first; null when absent
};

Palette readPalette(const std::uint8_t* table, std::size_t entries) {
    Palette palette;
    palette.fill(opaque);
    for (std::size_t i = 0; i < entries && i < palette.size(); ++i)
        palette[i] = opaque | (std::uint32_t{table[4 * i + 2]} << 16) | (std::uint32_t{table[4 * i + 1]} << 8) |
                     table[4 * i];
    return palette;
}

void convertRow(const DibLayout& dib, const std::uint8_t* src, std::uint32_t* dst, const Palette& palette) {
    const std::size_t w = dib.width;
    switch (dib.bits) {
    case 32:
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(dst, src, w * 4); // blue, green, red, alpha is 0xAARRGGBB in memory
        } else {
            for (std::size_t x = 0; x < w; ++x) dst[x] = readU32(src + 4 * x);
        }
        break;
    case 24:
        for (std::size_t x = 0; x < w; ++x, src += 3)
            dst[x] = opaque | (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[1]} << 8) | src[0];
        break;
    case 8:
        for (std::size_t x = 0; x < w; ++x) dst[x] = palette[src[x]];
        break;
    case 4:
        for (std::size_t x = 0; x < w; ++x) dst[x] = palette[(src[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
        break;
    default:
        for (std::size_t x = 0; x < w; ++x) dst[x] = palette[(src[x / 8] >> (7 - x % 8)) & 1];
        break;
    }
}

void applyMaskRow(const std::uint8_t* mask, std::uint32_t* dst, std::size_t width) {
    for (std::size_t x = 0; x < width; ++x)
        if ((mask[x / 8] >> (7 - x % 8)) & 1) dst[x] &= 0x00FFFFFFu;
}

bool hasAlpha(const std::vector<std::uint32_t>& argb) {
    for (std::uint32_t p : argb)
        if (p >> 24) return true;
    return false;
}

std::optional<MadeIcon> makeFromDib(ByteView image) {
    if (image.size() < minHeaderSize) return std::nullopt;
    const std::uint8_t* h = image.data();
    const std::uint32_t headerSize = readU32(h);
    const std::int32_t width = readI32(h + 4), storedHeight = readI32(h + 8);
    const int bits = readU16(h + 14);
    if (headerSize < minHeaderSize || readU32(h + 16) != 0) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    if (width <= 0 || storedHeight < 2) return std::nullopt;
    const std::int32_t height = storedHeight / 2;

    const auto outSize = checkedSize(width, height, 4);
    const auto colourStride = checkedStride(width, bits, 4), maskStride = checkedStride(width, 1, 4);
    if (!outSize || !colourStride || !maskStride) return std::nullopt;
    const std::uint64_t tableEntries = bits <= 8 ? (readU32(h + 32) != 0 ? readU32(h + 32) : 1u << bits) : 0;
    const auto table = checkedRange(image, headerSize, tableEntries * 4);
    if (!table) return std::nullopt;
    const std::uint64_t coloursAt = std::uint64_t{headerSize} + tableEntries * 4;
    const std::size_t rows = static_cast<std::size_t>(height);
    const auto colours = checkedRange(image, coloursAt, std::uint64_t{*colourStride} * rows);
    if (!colours) return std::nullopt;
    const auto mask = checkedRange(image, coloursAt + std::uint64_t{*colourStride} * rows,
                                   std::uint64_t{*maskStride} * rows);

    const DibLayout dib{static_cast<std::size_t>(width), rows, bits, *colourStride, *maskStride,
                        colours->data(), mask ? mask->data() : nullptr};
    const Palette palette = readPalette(table->data(), static_cast<std::size_t>(tableEntries));
    MadeIcon icon;
    icon.width = width;
    icon.height = height;
    icon.argb.resize(*outSize / 4);
    for (std::size_t y = 0; y < rows; ++y)
        convertRow(dib, dib.colours + (rows - 1 - y) * dib.colourStride, icon.argb.data() + y * dib.width, palette);

    if (bits == 32 && hasAlpha(icon.argb)) return icon;
    if (!dib.mask) return std::nullopt;
    if (bits == 32) // no alpha: opaque unless masked
        for (std::uint32_t& p : icon.argb) p |= opaque;
    for (std::size_t y = 0; y < rows; ++y)
        applyMaskRow(dib.mask + (rows - 1 - y) * dib.maskStride, icon.argb.data() + y * dib.width, dib.width);
    return icon;
}

}  // namespace

std::optional<MadeIcon> makeIconFromImage(ByteView image) {
    if (isPngImage(image)) return readPngImage(image);
    return makeFromDib(image);
}
