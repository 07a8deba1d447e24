#pragma once
// The decoders a picture box uses, as replaceable functions so tests can count
// calls or stand in an animation. defaultBoxDecoders() gives the real ones.
#include "picture/animation/BoxAnimation.h"
#include "bytes/ByteBlock.h"
#include "picture/decode/DecodedPicture.h"
#include "picture/decode/PictureFormat.h"

#include <functional>
#include <optional>

struct BoxDecoders {
    std::function<PictureFormat(ByteView)> recognize;
    // Every recognised format but Gif.
    std::function<std::optional<DecodedPicture>(PictureFormat, ByteView)> decodeStill;
    // animate: the box's animateGif setting.
    std::function<GifLoadResult(ByteView, bool animate)> loadGif;
};

BoxDecoders defaultBoxDecoders();
