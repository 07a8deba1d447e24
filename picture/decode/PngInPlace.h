#pragma once
// The fast road for a plain (not interlaced) PNG: its image data inflated whole, by
// libdeflate, into the pixel array itself, then read row by row into the pixels there.
#include "bytes/ByteBlock.h"
#include "picture/decode/PngPasses.h"
#include "picture/decode/PngRowReader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Bytes the pixel array needs (`pixelBytes` of pixels) to take the `filteredBytes` of
// inflated rows too: the larger of the two, in whole pixels.
std::size_t pngInPlaceBytes(std::size_t pixelBytes, std::size_t filteredBytes);

enum class PngInPlaceResult {
    Read,    // every row read into the pixels
    Failed,  // the image data is damaged, or ends before the last row
    Unsure,  // libdeflate refused a stream that may still hold every row (one that goes
             // on past them, or has no final block): the streaming road decides
};

// Reads the image data (the IDAT chunks' data, joined when there are several) of the
// one pass of a plain picture. `array` is the pixel array, pngInPlaceBytes long.
PngInPlaceResult readPngInPlace(const std::vector<ByteView>& imageData, const PngPass& pass, PngRowReader& reader,
                                std::span<std::uint8_t> array);
