#pragma once
// Wraps the pixels of a ReadyPicture as the images the picture box draws, without
// converting or copying them.
#include "picture/animation/ReadyPicture.h"

#include <QImage>

#include <memory>

// A premultiplied ARGB image over `pixels`, one of the pixel sets of `owner`; the image
// keeps owner alive for as long as it (or any copy of it) lives. A null image when the
// pixels are empty.
QImage wrapPixels(std::shared_ptr<const ReadyPicture> owner, const PremultipliedPixels& pixels);
