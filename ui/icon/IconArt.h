#pragma once
// The program's icon, drawn in code: a blue rounded tile with a white head-and-shoulders
// figure and an amber magnifier over its lower right.
#include <cstdint>
#include <vector>

// One square icon image: size x size pixels, rows top to bottom, 4 bytes per pixel in the
// order blue, green, red, alpha (straight alpha, not premultiplied).
struct IconImage {
  int size = 0;
  std::vector<std::uint8_t> bgra;
};

// Draws the icon at the given edge length (1 to 256 pixels).
IconImage drawIconArt(int size);
