#include "picture/decode/DecodePcx.h"

#include "bytes/CheckedSize.h"
#include "bytes/LittleEndian.h"

#include <algorithm>
#include <cstring>

// PCX:
//   header, 128 bytes: manufacturer 10 (byte 0), version <= 5 (1), encoding 1 (2),
//     bits per pixel (3), xmin, ymin, xmax, ymax (u16 at 4, 6, 8, 10), planes (65),
//     bytes per line (u16 at 66)
//   run-length coded rows from byte 128: a byte above 0xC0 repeats the next byte
//     (byte - 0xC0) times, any other byte stands for itself. Each decoded row holds
//     bytes-per-line bytes of which the picture uses the first width pixels.
//   8 bits: after the pixel data, 0x0C and 768 bytes of red, green, blue.
// Choices where the file leaves things open:
//   - A run that goes past the end of a row carries on into the next row (the rows
//     are one decoded stream); bytes past the last row are dropped.
//   - Pixel data that ends early leaves the rest of the picture at index 0 (black).
//   - With no 0x0C table after the data, the last 769 bytes of the file are tried;
//     failing that the colours are a grey ramp (index i is grey i).
//   - Bytes per line smaller than a row's pixels is a damaged header: it fails.

namespace {

constexpr std::size_t headerSize = 128;
constexpr std::size_t paletteSize = 768;

// The common case, without a branch per code: while a code of at most shortSpan bytes
// cannot reach past the kept part of the row, write shortSpan copies of its value and step
// on by its count; the next code overwrites the surplus. Returns where it stopped.
constexpr std::size_t shortSpan = 16;
struct Position {
    const std::uint8_t* p;
    std::size_t column;
};
Position decodeShortCodes(Position at, const std::uint8_t* end, std::uint8_t* dst, std::size_t keep) {
    auto [p, column] = at;
    while (column + shortSpan <= keep && end - p >= 2) {
        const std::uint8_t first = p[0];
        const bool isRun = first > 0xC0;
        const std::size_t count = isRun ? first - 0xC0u : 1;
        if (count > shortSpan) break;
        std::memset(dst + column, p[isRun ? 1 : 0], shortSpan);
        column += count;
        p += isRun ? 2 : 1;
    }
    return {p, column};
}

// Decodes runs from `in` into rows of `bytesPerLine`, keeping the first `keep` bytes
// of each row at out + row * keep. Returns where the pixel data ended.
std::size_t decodeRuns(ByteView in, std::size_t bytesPerLine, std::size_t keep, std::size_t rows,
                       std::uint8_t* out) {
    const std::uint8_t* p = in.data() + headerSize;
    const std::uint8_t* const end = in.data() + in.size();
    std::size_t row = 0, column = 0;
    std::uint8_t* dst = out;
    while (row < rows && p < end) {
        const Position next = decodeShortCodes({p, column}, end, dst, keep);
        p = next.p;
        column = next.column;
        if (p == end) break;
        std::uint8_t value = *p++;
        std::size_t count = 1;
        if (value > 0xC0) {
            if (p == end) break;
            count = value - 0xC0u;
            value = *p++;
        }
        while (count > 0) {
            const std::size_t n = std::min(count, bytesPerLine - column);
            if (column < keep) std::memset(dst + column, value, std::min(n, keep - column));
            column += n;
            count -= n;
            if (column == bytesPerLine) {
                column = 0;
                dst += keep;
                if (++row == rows) break;
            }
        }
    }
    // Data that ended early: clear what the last short codes wrote ahead of the row's end.
    if (row < rows && column < keep) std::memset(dst + column, 0, keep - column);
    return static_cast<std::size_t>(p - in.data());
}

void readPalette(ByteView bytes, std::size_t dataEnd, std::array<std::uint32_t, 256>& palette) {
    const std::uint8_t* table = nullptr;
    if (auto after = checkedRange(bytes, dataEnd, 1 + paletteSize); after && (*after)[0] == 0x0C)
        table = after->data() + 1;
    else if (bytes.size() >= headerSize + 1 + paletteSize && bytes[bytes.size() - paletteSize - 1] == 0x0C)
        table = bytes.data() + bytes.size() - paletteSize;
    for (std::uint32_t i = 0; i < 256; ++i) {
        palette[i] = table ? (std::uint32_t{table[3 * i]} << 16) | (std::uint32_t{table[3 * i + 1]} << 8) |
                                 table[3 * i + 2]
                           : i * 0x010101u;
    }
}

}  // namespace

std::optional<DecodedPicture> decodePcx(ByteView bytes, PictureFormat format) {
    if (bytes.size() <= headerSize) return std::nullopt;
    const std::uint8_t* h = bytes.data();
    if (h[0] != 10 || h[1] > 5 || h[2] != 1) return std::nullopt;
    const int xmin = readU16(h + 4), ymin = readU16(h + 6), xmax = readU16(h + 8), ymax = readU16(h + 10);
    if (xmin > xmax || ymin > ymax) return std::nullopt;
    const int bits = h[3], planes = h[65];
    const std::size_t bytesPerLine = readU16(h + 66);
    if (planes != 1 || (bits != 8 && bits != 1)) return std::nullopt;

    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    const auto rowSize = checkedStride(width, bits, 1);
    if (!rowSize || bytesPerLine < *rowSize) return std::nullopt;
    const auto outSize = checkedSize(static_cast<std::int64_t>(*rowSize), height);
    if (!outSize) return std::nullopt;

    DecodedPicture picture;
    picture.format = format;
    picture.width = width;
    picture.height = height;
    picture.form = bits == 8 ? PixelForm::Palette8 : PixelForm::Mono1;
    picture.pixels.resize(*outSize, 0); // zeroed: short data leaves the last rows black
    const std::size_t dataEnd =
        decodeRuns(bytes, bytesPerLine, *rowSize, static_cast<std::size_t>(height), picture.pixels.data());
    if (bits == 8) {
        readPalette(bytes, dataEnd, picture.palette);
    } else if (width % 8 != 0) {
        // Clear the bits past the picture's right edge in each row.
        const auto edge = static_cast<std::uint8_t>(0xFFu << (8 - width % 8));
        for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
            picture.pixels[(y + 1) * *rowSize - 1] &= edge;
    }
    return picture;
}
