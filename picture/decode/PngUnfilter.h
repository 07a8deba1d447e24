#pragma once
// PNG row filters undone: each row of the image data starts with a filter type byte
// (0 none, 1 sub, 2 up, 3 average, 4 Paeth) that says how its bytes were predicted from
// the byte one pixel to the left and the bytes of the row above.
#include <cstddef>
#include <cstdint>

// Undoes `filter` on the `bytes` bytes of `row` in place, given the row above already
// undone (`above`, zeros for a pass's first row) and the bytes a whole pixel takes (1
// for pixels smaller than a byte; at most 8). False for a filter type past 4.
bool unfilterPngRow(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t bytes,
                    std::size_t pixelBytes);
