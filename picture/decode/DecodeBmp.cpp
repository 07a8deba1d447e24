#include "picture/decode/DecodeBmp.h"

#include "bytes/CheckedSize.h"
#include "bytes/LittleEndian.h"

#include <array>
#include <cstdlib>
#include <cstring>

// BMP, uncompressed:
//   file header, 14 bytes: "BM", file size (u32), two reserved words, data offset (u32)
//   information header, 40 bytes: size (u32), width (i32), height (i32; positive
//     bottom-up, negative top-down), planes (u16), bits per pixel (u16, at 28),
//     compression (u32, at 30; 0 only), image size, resolutions, used colours (u32, at 46),
//     important colours
//   colour table from byte 54 for 1, 4 and 8 bits: used colours (or 2^bits) entries of
//     blue, green, red, reserved
//   pixel rows from the data offset, each padded to a multiple of 4 bytes; 24 and 32
//     bits hold blue, green, red (and an unused byte); fewer bits hold colour table
//     indices packed from the top bit.
// An index past the end of the colour table is drawn black.

namespace {

constexpr std::size_t headersSize = 54;

// Red, green, blue and a spare byte, so that an entry is copied with one 4-byte store.
using Palette = std::array<std::array<std::uint8_t, 4>, 256>;

void convertRow24(const std::uint8_t* src, std::uint8_t* dst, std::size_t width) {
    for (std::size_t x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
    }
}

void convertRow32(const std::uint8_t* src, std::uint8_t* dst, std::size_t width) {
    for (std::size_t x = 0; x < width; ++x, src += 4, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
    }
}

// Each pixel but the last is stored as four bytes, the spare one overwritten by the
// next pixel; the row's last pixel is stored as three, so nothing lands past the row.
void convertRow8(const std::uint8_t* src, std::uint8_t* dst, std::size_t width, const Palette& palette) {
    if (width == 0) return;
    const std::size_t last = width - 1;
    for (std::size_t x = 0; x < last; ++x, dst += 3) std::memcpy(dst, palette[src[x]].data(), 4);
    std::memcpy(dst, palette[src[last]].data(), 3);
}

// 1 and 4 bits: indices packed from the most significant bit of each byte.
template <int bits>
void convertRowPacked(const std::uint8_t* src, std::uint8_t* dst, std::size_t width, const Palette& palette) {
    constexpr int perByte = 8 / bits;
    constexpr unsigned mask = (1u << bits) - 1;
    for (std::size_t x = 0; x < width; ++x, dst += 3) {
        const unsigned shift = static_cast<unsigned>(8 - bits * (1 + static_cast<int>(x % perByte)));
        const auto& c = palette[(src[x / perByte] >> shift) & mask];
        dst[0] = c[0];
        dst[1] = c[1];
        dst[2] = c[2];
    }
}

// Reads `entries` table entries (at most the 2^bits an index can reach) as RGB.
Palette readPalette(const std::uint8_t* table, std::size_t entries, int bits) {
    Palette palette{};
    const std::size_t reachable = std::size_t{1} << bits;
    for (std::size_t i = 0; i < entries && i < reachable; ++i) {
        palette[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
    }
    return palette;
}

}  // namespace

std::optional<DecodedPicture> decodeBmp(ByteView bytes) {
    if (bytes.size() < headersSize) return std::nullopt;
    const std::uint8_t* b = bytes.data();
    const std::uint32_t dataOffset = readU32(b + 10);
    const std::int64_t width = std::llabs(std::int64_t{readI32(b + 18)});
    const std::int32_t storedHeight = readI32(b + 22);
    const std::int64_t height = std::llabs(std::int64_t{storedHeight});
    const int bits = readU16(b + 28);
    if (readU32(b + 30) != 0) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    if (width == 0 || height == 0) return std::nullopt;

    std::uint64_t tableEntries = 0;
    if (bits <= 8) {
        const std::uint32_t used = readU32(b + 46);
        tableEntries = used != 0 ? used : (1u << bits);
    }
    const std::uint64_t tableEnd = headersSize + tableEntries * 4;
    if (dataOffset < tableEnd) return std::nullopt;

    const auto outSize = checkedSize(width, height, 3);
    const auto stride = checkedStride(width, bits, 4);
    if (!outSize || !stride) return std::nullopt;
    // Every row but the last must be there with its padding; the last without it.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 7) / 8;
    const auto data = checkedRange(bytes, dataOffset, *stride * static_cast<std::size_t>(height - 1) + rowBytes);
    if (!data) return std::nullopt;

    const Palette palette = readPalette(b + headersSize, static_cast<std::size_t>(tableEntries), bits);
    DecodedPicture picture;
    picture.format = PictureFormat::Bmp;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.form = PixelForm::Rgb24;
    picture.pixels.resize(*outSize);

    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    const bool bottomUp = storedHeight > 0;
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* src = data->data() + (bottomUp ? h - 1 - y : y) * *stride;
        std::uint8_t* dst = picture.pixels.data() + y * w * 3;
        switch (bits) {
        case 1: convertRowPacked<1>(src, dst, w, palette); break;
        case 4: convertRowPacked<4>(src, dst, w, palette); break;
        case 8: convertRow8(src, dst, w, palette); break;
        case 24: convertRow24(src, dst, w); break;
        default: convertRow32(src, dst, w); break;
        }
    }
    return picture;
}
