/*
 * Serialises icon images into one little-endian icon file: the directory header, one entry per
 * image with its byte count and offset, then each image's bitmap in the same order. Entry offsets
 * come from imageBytes before putImage writes anything, so the two must agree byte for byte. Every
 * image is checked before any byte is written, so a bad one throws with no partial output.
 */
#include "ui/icon/IconFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

constexpr std::size_t directoryHeaderSize = 6;
constexpr std::size_t entrySize = 16;
constexpr std::size_t infoHeaderSize = 40;

void put16(ByteBlock& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put32(ByteBlock& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Mask rows hold one bit per pixel, rounded up to whole 32-bit words: 16 pixels give 4 bytes, 33
// give 8.
std::size_t maskRowBytes(int size) { return (static_cast<std::size_t>(size) + 31) / 32 * 4; }

std::size_t imageBytes(const IconImage& image) {
  const auto size = static_cast<std::size_t>(image.size);
  return infoHeaderSize + size * size * 4 + maskRowBytes(image.size) * size;
}

void putImage(ByteBlock& out, const IconImage& image) {
  const auto size = static_cast<std::size_t>(image.size);
  const auto pixelBytes = static_cast<std::uint32_t>(size * size * 4 + maskRowBytes(image.size) * size);
  put32(out, infoHeaderSize);
  put32(out, static_cast<std::uint32_t>(image.size));
  // The height counts colour and mask rows together, so a 32-pixel image records 64.
  put32(out, static_cast<std::uint32_t>(image.size) * 2);
  put16(out, 1);   // planes
  put16(out, 32);  // bits per pixel
  put32(out, 0);   // uncompressed
  put32(out, pixelBytes);
  for (int i = 0; i < 4; ++i) put32(out, 0);  // resolution, colours used, colours important
  // Stored rows run top to bottom, so they are written from the last back to the first for the
  // bottom-up bitmap.
  for (std::size_t row = size; row-- > 0;) {
    const auto* first = image.bgra.data() + row * size * 4;
    out.insert(out.end(), first, first + size * 4);
  }
  for (std::size_t row = size; row-- > 0;) {
    ByteBlock mask(maskRowBytes(image.size), 0);
    for (std::size_t x = 0; x < size; ++x) {
      // Mask bits run from the high bit down: pixel 0 sets 0x80 of byte 0, pixel 9 sets 0x40 of
      // byte 1.
      if (image.bgra[(row * size + x) * 4 + 3] == 0) mask[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
    out.insert(out.end(), mask.begin(), mask.end());
  }
}

}  // namespace

ByteBlock writeIconFile(std::span<const IconImage> images) {
  if (images.size() > 0xFFFF) throw std::invalid_argument("too many icon images");
  for (const IconImage& image : images) {
    if (image.size < 1 || image.size > 255 ||
        image.bgra.size() != static_cast<std::size_t>(image.size) * static_cast<std::size_t>(image.size) * 4) {
      throw std::invalid_argument("icon image of a size the file cannot hold");
    }
  }
  ByteBlock out;
  put16(out, 0);
  put16(out, 1);
  put16(out, static_cast<std::uint32_t>(images.size()));
  // The first image starts after the header and all entries: with five images, 6 + 16 * 5 = 86.
  std::size_t offset = directoryHeaderSize + entrySize * images.size();
  for (const IconImage& image : images) {
    out.push_back(static_cast<std::uint8_t>(image.size));
    out.push_back(static_cast<std::uint8_t>(image.size));
    out.push_back(0);  // colour count: 0 for 32-bit images
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, static_cast<std::uint32_t>(imageBytes(image)));
    put32(out, static_cast<std::uint32_t>(offset));
    offset += imageBytes(image);
  }
  for (const IconImage& image : images) putImage(out, image);
  return out;
}
