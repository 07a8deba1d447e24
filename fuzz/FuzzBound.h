#pragma once
// How large a picture the fuzz targets decode. In a few bytes a PNG's IHDR or a PCX
// header may declare a picture at the decode limit, whose buffers are then allocated at
// that size (and a PCX whose data ends early is filled whole), and every mutation that
// leaves the header alone costs the same again: such inputs took most of fuzz_png's and
// fuzz_picture's time. The rows of a large picture run the same
// code as those of a small one, so the targets decode pictures of up to fuzzPixels, and
// those past the decode limit, which fail before anything is allocated, so that check
// stays fuzzed; the ones between are only recognised. PngDecodeTest and bench/hostile
// decode pictures at the limit itself.
#include "bytes/ByteBlock.h"
#include "bytes/CheckedSize.h"
#include "bytes/LittleEndian.h"
#include "picture/decode/PictureFormat.h"

#include <cstdint>
#include <cstring>

inline constexpr std::uint64_t fuzzPixels = 256 * 256;

// Whether the targets decode a picture that declares `pixels` of `bitsPerPixel` once
// decoded.
inline bool withinFuzzBound(std::uint64_t pixels, unsigned bitsPerPixel) {
    return pixels <= fuzzPixels || pixels > maxDecodedBytes * 8 / bitsPerPixel;
}

// A PNG's size from its IHDR (0xAARRGGBB once decoded); bytes with no IHDR where a
// reader first looks for one fail there and are decoded.
inline bool pngWithinFuzzBound(ByteView bytes) {
    constexpr std::size_t ihdrAt = 8 + 4, sizeAt = ihdrAt + 4;
    if (bytes.size() < sizeAt + 8 || std::memcmp(bytes.data() + ihdrAt, "IHDR", 4) != 0)
        return true;
    const auto bigEndian = [&bytes](std::size_t at) {
        return std::uint64_t{bytes[at]} << 24 | std::uint64_t{bytes[at + 1]} << 16 |
               std::uint64_t{bytes[at + 2]} << 8 | bytes[at + 3];
    };
    return withinFuzzBound(bigEndian(sizeAt) * bigEndian(sizeAt + 4), 32);
}

// A PCX's size from its header's corners (xmin, ymin, xmax, ymax at 4, 6, 8, 10), 1 or
// 8 bits a pixel as byte 3 says; a header cut off or with its corners swapped fails
// before anything is allocated and is decoded.
inline bool pcxWithinFuzzBound(ByteView bytes) {
    if (bytes.size() < 12)
        return true;
    const std::uint8_t* h = bytes.data();
    const unsigned xmin = readU16(h + 4), ymin = readU16(h + 6), xmax = readU16(h + 8), ymax = readU16(h + 10);
    if (xmin > xmax || ymin > ymax)
        return true;
    const std::uint64_t pixels = std::uint64_t{xmax - xmin + 1} * (ymax - ymin + 1);
    return withinFuzzBound(pixels, h[3] == 1 ? 1 : 8);
}

// The bound for a picture of a recognised format; formats whose pixels must all be in
// the file are bounded by the input's length.
inline bool stillWithinFuzzBound(PictureFormat format, ByteView bytes) {
    switch (format) {
    case PictureFormat::Png: return pngWithinFuzzBound(bytes);
    case PictureFormat::Pcx8:
    case PictureFormat::PcxMono: return pcxWithinFuzzBound(bytes);
    default: return true;
    }
}
