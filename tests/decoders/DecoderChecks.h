/*
 * Helpers shared by the decoder tests. sameRgb compares an Rgb24 decode with the image that was
 * written, and consistentPicture checks that a picture's buffers match its size and form. rgbAt
 * reads one pixel, and putLe32 and putLe16 write little-endian fields into a byte block so a test
 * can forge or damage headers at fixed offsets.
 */
#pragma once
// Shared checks for the decoder tests.
#include "picture/decode/DecodedPicture.h"
#include "tests/fixtures/PictureWriters.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Rgb24 pixels equal the image's, each channel within `tolerance`.
inline ::testing::AssertionResult sameRgb(const DecodedPicture& picture, const RgbImage& image, int tolerance = 0) {
    if (picture.form != PixelForm::Rgb24) return ::testing::AssertionFailure() << "not Rgb24";
    if (picture.width != image.width || picture.height != image.height)
        return ::testing::AssertionFailure() << "size " << picture.width << "x" << picture.height;
    if (picture.pixels.size() != image.rgb.size()) return ::testing::AssertionFailure() << "pixel bytes";
    for (std::size_t i = 0; i < image.rgb.size(); ++i) {
        // The first channel that differs by more than `tolerance` ends the check. The message
        // names that channel's pixel, not every mismatch.
        if (std::abs(int{picture.pixels[i]} - int{image.rgb[i]}) > tolerance) {
            // Three bytes per pixel. For example, byte 40 in a picture 5 wide is pixel 13, at (3,
            // 2), channel 1.
            const std::size_t pixel = i / 3;
            return ::testing::AssertionFailure()
                   << "pixel (" << pixel % static_cast<std::size_t>(image.width) << ", "
                   << pixel / static_cast<std::size_t>(image.width) << ") channel " << i % 3 << ": "
                   << int{picture.pixels[i]} << " vs " << int{image.rgb[i]};
        }
    }
    return ::testing::AssertionSuccess();
}

// A decoded picture is consistent when its size is positive and its one pixel buffer
// holds exactly width x height pixels of its form (the other buffer empty), so that a
// reader stepping through its rows stays inside it. Mono rows also keep the bits past
// the right edge clear.
inline ::testing::AssertionResult consistentPicture(const DecodedPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0)
        return ::testing::AssertionFailure() << "size " << picture.width << "x" << picture.height;
    const auto w = static_cast<std::size_t>(picture.width), h = static_cast<std::size_t>(picture.height);
    std::size_t rowBytes = 0;
    switch (picture.form) {
    case PixelForm::Rgb24: rowBytes = w * 3; break;
    case PixelForm::Palette8: rowBytes = w; break;
    // Mono rows round up to whole bytes. A width of 13 takes 2 bytes per row.
    case PixelForm::Mono1: rowBytes = (w + 7) / 8; break;
    // Icons keep one argb value per pixel instead of row bytes, so they are checked on their own
    // and return here.
    case PixelForm::Icon:
        if (picture.argb.size() != w * h || !picture.pixels.empty())
            return ::testing::AssertionFailure() << "icon of " << w << "x" << h << " with " << picture.argb.size()
                                                 << " argb values and " << picture.pixels.size() << " pixel bytes";
        return ::testing::AssertionSuccess();
    }
    if (picture.pixels.size() != rowBytes * h || !picture.argb.empty())
        return ::testing::AssertionFailure() << "form " << static_cast<int>(picture.form) << " of " << w << "x" << h
                                             << " with " << picture.pixels.size() << " pixel bytes and "
                                             << picture.argb.size() << " argb values";
    if (picture.form == PixelForm::Mono1 && w % 8 != 0) {
        // The unused bits are the low ones of the last byte in each row. For width 13, 13 % 8 is
        // 5, so the mask is 0xFF >> 5 = 0x07.
        const auto outside = static_cast<std::uint8_t>(0xFFu >> (w % 8));
        for (std::size_t y = 0; y < h; ++y)
            if (picture.pixels[(y + 1) * rowBytes - 1] & outside)
                return ::testing::AssertionFailure() << "bits past the right edge set in row " << y;
    }
    return ::testing::AssertionSuccess();
}

inline std::uint32_t rgbAt(const DecodedPicture& picture, int x, int y) {
    // There is no bounds or form check; the picture must be Rgb24 and (x, y) must lie inside it.
    const std::uint8_t* p = &picture.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                                             static_cast<std::size_t>(x)) * 3];
    // Packs the three bytes high to low, so bytes 0x10, 0x20, 0x30 give 0x102030.
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

inline void putLe32(ByteBlock& bytes, std::size_t at, std::uint32_t v) {
    // Writes the least significant byte first: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline void putLe16(ByteBlock& bytes, std::size_t at, unsigned v) {
    // Only the low 16 bits of `v` are written, low byte first.
    bytes[at] = static_cast<std::uint8_t>(v & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
