#pragma once
// ShownPicture: what a picture box keeps to draw a still picture. A very large picture
// is kept reduced, so that drawing it never needs a full-size 32-bit copy (a header of
// a few bytes may declare hundreds of megabytes of pixels).
#include "picture/decode/DecodedPicture.h"

#include <QImage>
#include <QSize>

struct ShownPicture {
    QSize natural; // the picture's own size: where it is placed depends on this
    QImage image;  // premultiplied ARGB at the natural size, or reduced (see below)
    QImage corner; // reduced pictures only: the top-left part at the natural size
};

// Pictures of more pixels than this are reduced.
inline constexpr long long maxShownPixels = 1024LL * 1024;
// The side of the top-left part kept at the natural size: at natural size a box shows
// only the part of the picture under its client area, which is far smaller than this.
inline constexpr int cornerSide = 1024;

// The picture as the box keeps it: at natural size when it has at most maxShownPixels
// pixels; otherwise reduced by the smallest whole factor that brings it within that,
// each reduced pixel the average of the block it stands for, plus the corner. A picture
// whose pixel buffer does not match its size gives a null image.
ShownPicture toShownPicture(const DecodedPicture& picture);
