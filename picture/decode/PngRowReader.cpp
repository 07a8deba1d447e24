/*
 * Undoes each row's filter in a scratch copy, then writes its pixels into the picture. startPass
 * must come before a pass's rows, since it zeroes the row above; take undoes each row against the
 * one before it.
 */
#include "picture/decode/PngRowReader.h"

#include "picture/decode/PngUnfilter.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

std::size_t widestStride(const std::vector<PngPass>& passes) {
    std::size_t widest = 1;
    for (const PngPass& pass : passes)
        widest = std::max(widest, pass.stride());
    return widest;
}

} // namespace

// pixelBytes is at least 1, so pixels under a byte are filtered a byte at a time; 16-bit RGB gives
// 48 / 8 = 6.
PngRowReader::PngRowReader(const PngChunks& chunks, const std::vector<PngPass>& passes, std::uint32_t* into)
    : width(chunks.header.width),
      pixelBytes(static_cast<std::size_t>(std::max(1, chunks.header.bitsPerPixel() / 8))),
      rows(chunks),
      pixels(into),
      scratch(2 * widestStride(passes)),
      current(scratch.data()),
      above(scratch.data() + scratch.size() / 2) {
    if (chunks.header.interlaced)
        line.resize(width);
}

void PngRowReader::startPass(const PngPass& next) {
    pass = next;
    rowInPass = 0;
    std::fill_n(above, pass.stride(), std::uint8_t{0});
}

bool PngRowReader::take(const std::uint8_t* filtered) {
    std::memcpy(current, filtered, pass.stride());
    if (!unfilterPngRow(current[0], current + 1, above + 1, pass.rowBytes, pixelBytes))
        return false;
    // Row y0 + rowInPass * dy of the picture, column x0: y0 2, dy 4, second row gives picture row
    // 6.
    std::uint32_t* to = pixels + (std::size_t{pass.y0} + std::size_t{rowInPass} * pass.dy) * width + pass.x0;
    if (pass.dx == 1) {
        rows.toArgb(current + 1, to, pass.width);
    } else {
        rows.toArgb(current + 1, line.data(), pass.width);
        for (std::uint32_t i = 0; i < pass.width; ++i)
            to[std::size_t{i} * pass.dx] = line[i];
    }
    // The row just undone becomes the next row's row above.
    std::swap(current, above);
    ++rowInPass;
    return true;
}
