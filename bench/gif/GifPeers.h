#pragma once
// The peers: giflib's DGifSlurp (every image's palette indices, as our reader gives)
// and stb_image's GIF loader (every frame composited into RGBA, as our animator's
// canvas). Each returns the pixels it produced, 0 on failure.
#include "bytes/ByteBlock.h"

#include <cstddef>

std::size_t decodeWithGiflib(ByteView bytes);
std::size_t decodeWithStb(ByteView bytes);
