#pragma once
// Writes square 32-bit images as one icon file, in the order given.
#include <span>

#include "bytes/ByteBlock.h"
#include "ui/icon/IconArt.h"

// The file: a 6-byte directory header (reserved 0, type 1, image count), one 16-byte entry
// per image (width, height, colour count 0, reserved 0, planes 1, 32 bits per pixel, byte
// count, offset), then each image as a 40-byte information header whose height counts the
// colour rows and the mask rows, the colour rows bottom-up (blue, green, red, alpha) and
// the 1-bit mask rows bottom-up, each padded to 4 bytes, with 1 where the pixel is fully
// transparent. Images must be 1 to 255 pixels wide.
ByteBlock writeIconFile(std::span<const IconImage> images);
