#pragma once
// The decoders a picture box uses, as replaceable functions so tests can count
// calls or stand in an animation. defaultBoxDecoders() gives the real ones.
#include "picture/animation/BoxAnimation.h"
#include "bytes/ByteBlock.h"
#include "picture/decode/DecodedPicture.h"
#include "picture/decode/PictureFormat.h"

#include <functional>
#include <memory>
#include <optional>

struct BoxDecoders {
    std::function<PictureFormat(ByteView)> recognize;
    // Every recognised format but Gif.
    std::function<std::optional<DecodedPicture>(PictureFormat, ByteView)> decodeStill;
    // animate: the box's animateGif setting.
    std::function<GifLoadResult(ByteView, bool animate)> loadGif;
};

BoxDecoders defaultBoxDecoders();

// What a box shows for its bytes: the format recognised, and the still picture or the
// animation its decoder gives (neither where the bytes do not decode).
struct DecodedForBox {
    PictureFormat format = PictureFormat::Unrecognised;
    std::optional<DecodedPicture> still;
    std::unique_ptr<BoxAnimation> animation;
};

// animateGif: the box's setting, passed on to the GIF loader. A decoder that runs out of
// memory gives neither a still picture nor an animation (the format stays recognised).
DecodedForBox decodeForBox(const BoxDecoders& decoders, ByteView bytes, bool animateGif);
