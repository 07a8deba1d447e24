// The program's icon file: five 32-bit images in the order 128, 64, 48, 32, 16, each a
// well-formed image with a mask that matches its alpha, and the pick rule that takes the
// 16 x 16 image for both window icons.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "picture/decode/IconDirectory.h"
#include "ui/icon/ProgramIcon.h"

namespace {

// Reads a little-endian 16-bit value. For example, the bytes 0x10 0x00 give 16.
std::uint32_t read16(ByteView bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8);
}

// Joins two little-endian halves. For example, 0x28 0x00 0x00 0x00 gives 40.
std::uint32_t read32(ByteView bytes, std::size_t at) { return read16(bytes, at) | read16(bytes, at + 2) << 16; }

struct Entry {
  int width;
  int height;
  int colourCount;
  std::uint32_t planes;
  std::uint32_t bitCount;
  std::uint32_t byteCount;
  std::uint32_t offset;
};

// Reads the count stored at byte 4, then that many 16-byte records starting at byte 6. Width,
// height and colour count are single bytes at record offsets 0 to 2; planes, bit count, byte count
// and offset sit at offsets 4, 6, 8 and 12.
std::vector<Entry> entriesOf(ByteView file) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < read16(file, 4); ++i) {
    const std::size_t at = 6 + 16 * i;
    entries.push_back({file[at], file[at + 1], file[at + 2], read16(file, at + 4), read16(file, at + 6),
                       read32(file, at + 8), read32(file, at + 12)});
  }
  return entries;
}

// Each mask row holds one bit per pixel, padded to whole 32-bit words. Width 48 gives (48+31)/32*4
// = 8 bytes; width 16 gives 4.
std::size_t maskRowBytes(int width) { return (static_cast<std::size_t>(width) + 31) / 32 * 4; }

}  // namespace

TEST(ProgramIconFile, holdsFiveThirtyTwoBitImagesFromLargestToSmallest) {
  const ByteView file = programIconFile();
  ASSERT_GE(file.size(), 6u);
  EXPECT_EQ(read16(file, 0), 0u);
  EXPECT_EQ(read16(file, 2), 1u);  // an icon, not a cursor
  const std::vector<Entry> entries = entriesOf(file);
  const std::vector<int> widths{128, 64, 48, 32, 16};
  ASSERT_EQ(entries.size(), widths.size());
  // The first image starts right after the 6-byte header and the five records: 6 + 16*5 = 86.
  std::size_t expectedOffset = 6 + 16 * entries.size();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(widths[i]);
    const Entry& e = entries[i];
    const auto w = static_cast<std::size_t>(widths[i]);
    EXPECT_EQ(e.width, widths[i]);
    EXPECT_EQ(e.height, widths[i]);
    EXPECT_EQ(e.colourCount, 0);
    EXPECT_EQ(e.planes, 1u);
    EXPECT_EQ(e.bitCount, 32u);
    EXPECT_EQ(e.offset, expectedOffset);
    // Each image is a 40-byte header, 4 bytes per pixel, then the mask. For 16 that is 40 + 1024 +
    // 64 = 1128.
    EXPECT_EQ(e.byteCount, 40 + w * w * 4 + maskRowBytes(widths[i]) * w);
    ASSERT_LE(std::size_t{e.offset} + e.byteCount, file.size());
    const ByteView image = file.subspan(e.offset, e.byteCount);
    EXPECT_EQ(read32(image, 0), 40u);
    EXPECT_EQ(read32(image, 4), w);
    EXPECT_EQ(read32(image, 8), 2 * w);  // colour rows and mask rows
    EXPECT_EQ(read16(image, 12), 1u);
    EXPECT_EQ(read16(image, 14), 32u);
    EXPECT_EQ(read32(image, 16), 0u);  // uncompressed
    expectedOffset += e.byteCount;
  }
  // The images must lie back to back, leaving no bytes after the last one.
  EXPECT_EQ(expectedOffset, file.size());
}

TEST(ProgramIconFile, masksAreSetExactlyWhereThePixelsAreTransparent) {
  const ByteView file = programIconFile();
  for (const Entry& e : entriesOf(file)) {
    SCOPED_TRACE(e.width);
    const auto w = static_cast<std::size_t>(e.width);
    const ByteView colours = file.subspan(e.offset + 40, w * w * 4);
    const ByteView mask = file.subspan(e.offset + 40 + w * w * 4, maskRowBytes(e.width) * w);
    for (std::size_t y = 0; y < w; ++y) {
      for (std::size_t x = 0; x < w; ++x) {
        // Alpha is the fourth byte of each pixel. Mask bits run from the high bit leftwards, so x
        // = 9 is bit 0x40 of byte 1.
        const bool clear = colours[(y * w + x) * 4 + 3] == 0;
        const bool masked = (mask[y * maskRowBytes(e.width) + x / 8] & (0x80 >> (x % 8))) != 0;
        EXPECT_EQ(masked, clear) << "at " << x << ", " << y << " counted from the bottom";
      }
    }
    // The rounded corners are (mostly) see-through, the middle is not.
    EXPECT_LT(colours[3], 128);
    // colours[3] is the alpha of the first stored pixel, the bottom-left corner. Here the middle
    // pixel's alpha is checked for full opacity.
    EXPECT_EQ(colours[((w / 2) * w + w / 2) * 4 + 3], 255);
  }
}

TEST(ProgramIconFile, bothWindowIconsArePickedFromTheSixteenPixelImage) {
  const ByteView file = programIconFile();
  const Entry last = entriesOf(file).back();
  ASSERT_EQ(last.width, 16);
  for (int wanted : {16, 32}) {
    SCOPED_TRACE(wanted);
    const auto picked = pickIconEntry(file, wanted);
    ASSERT_TRUE(picked.has_value());
    // Pointer equality shows that the pick returns the 16-pixel image's own bytes inside the file,
    // not a copy.
    EXPECT_EQ(picked->data(), file.data() + last.offset);
    EXPECT_EQ(picked->size(), last.byteCount);
  }
}
