#pragma once
// Turns a DecodedPicture into the image the picture box draws.
#include "picture/decode/DecodedPicture.h"

#include <QImage>

#include <cstddef>

// Bytes in one stored row of `width` pixels in the picture's form (icons: 4 a pixel).
std::size_t storedRowBytes(const DecodedPicture& picture, int width);

// Whether the picture's pixel buffer holds exactly its width x height pixels.
bool buffersMatch(const DecodedPicture& picture);

// A premultiplied ARGB image of the picture's natural size (opaque except for icons,
// whose transparent parts stay transparent so the background shows through).
// Gives a null image when the picture's pixel buffer does not match its size.
QImage toImage(const DecodedPicture& picture);
