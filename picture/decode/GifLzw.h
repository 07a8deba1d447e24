#pragma once
// The LZW decompression of GIF image data.
#include "bytes/ByteBlock.h"

#include <cstddef>
#include <cstdint>

// Extra bytes a caller leaves after both the code bytes and the output: the decoder
// reads and writes eight bytes at a time and may touch up to this many past the end.
inline constexpr std::size_t lzwSlack = 16;

// Decodes `codes` (the image's data sub-blocks joined, followed by lzwSlack readable
// bytes) with the given minimum code size into out[0, capacity), where out has
// capacity + lzwSlack writable bytes. Returns how many pixels it wrote: it stops at
// the end code, when out is full, when the codes run out, or at a code it cannot
// decode (one beyond the table, or a first code after a clear that is not a literal).
// A minimum code size outside 2..11 (codes wider than 12 bits, or too narrow for the
// clear and end codes to follow the literals) decodes nothing.
std::size_t decodeLzw(ByteView codes, int minimumCodeSize, std::uint8_t* out, std::size_t capacity);
