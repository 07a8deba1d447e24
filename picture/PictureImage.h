#pragma once
// Turns a DecodedPicture into the image the picture box draws.
#include "picture/DecodedPicture.h"

#include <QImage>

// A premultiplied ARGB image of the picture's natural size (opaque except for icons,
// whose transparent parts stay transparent so the background shows through).
// Gives a null image when the picture's pixel buffer does not match its size.
QImage toImage(const DecodedPicture& picture);
