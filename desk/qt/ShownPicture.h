#pragma once
// ShownPicture: what a picture box draws, a ReadyPicture wrapped as Qt images without
// converting its pixels.
#include "picture/animation/ReadyPicture.h"
#include "picture/decode/DecodedPicture.h"

#include <QImage>
#include <QSize>

#include <memory>

struct ShownPicture {
    QSize natural; // the picture's own size: where it is placed depends on this
    QImage image;  // premultiplied ARGB at the natural size, or reduced
    QImage corner; // reduced pictures only: the top-left part at the natural size
};

// The ready picture as the box draws it (a null image for a null or empty one). The
// images share the ready picture's pixels and keep it alive.
ShownPicture showReady(std::shared_ptr<const ReadyPicture> ready);

// makeReadyPicture, then showReady: a decoded still picture as the box keeps it.
ShownPicture toShownPicture(const DecodedPicture& picture);
