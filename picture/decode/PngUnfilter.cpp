#include "picture/decode/PngUnfilter.h"

#include <cstdlib>

// Each filter is a template on the bytes of a pixel, so the loops over a row carry a
// constant distance to the left neighbour and the compiler can keep it in registers.

namespace {

template <std::size_t pixel>
void undoSub(std::uint8_t* row, std::size_t bytes) {
    for (std::size_t i = pixel; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + row[i - pixel]);
}

void undoUp(std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
}

template <std::size_t pixel>
void undoAverage(std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
    const std::size_t first = bytes < pixel ? bytes : pixel;
    for (std::size_t i = 0; i < first; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + (above[i] >> 1));
    for (std::size_t i = pixel; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - pixel] + above[i]) >> 1));
}

// The neighbour (left a, above b, above left c) nearest to a + b - c; ties go to a, then b.
int paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

template <std::size_t pixel>
void undoPaeth(std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
    const std::size_t first = bytes < pixel ? bytes : pixel;
    for (std::size_t i = 0; i < first; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
    for (std::size_t i = pixel; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + paethPredictor(row[i - pixel], above[i], above[i - pixel]));
}

template <std::size_t pixel>
bool undo(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
    switch (filter) {
    case 0:
        return true;
    case 1:
        undoSub<pixel>(row, bytes);
        return true;
    case 2:
        undoUp(row, above, bytes);
        return true;
    case 3:
        undoAverage<pixel>(row, above, bytes);
        return true;
    case 4:
        undoPaeth<pixel>(row, above, bytes);
        return true;
    default:
        return false;
    }
}

} // namespace

bool unfilterPngRow(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t bytes,
                    std::size_t pixelBytes) {
    switch (pixelBytes) {
    case 1:
        return undo<1>(filter, row, above, bytes);
    case 2:
        return undo<2>(filter, row, above, bytes);
    case 3:
        return undo<3>(filter, row, above, bytes);
    case 4:
        return undo<4>(filter, row, above, bytes);
    case 6:
        return undo<6>(filter, row, above, bytes);
    case 8:
        return undo<8>(filter, row, above, bytes);
    default:
        return false;
    }
}
