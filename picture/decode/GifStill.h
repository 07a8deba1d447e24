#pragma once
// The first look at GIF bytes: a picture shown still, or an animation to play.
#include "bytes/ByteBlock.h"
#include "picture/decode/DecodedPicture.h"

#include <optional>

struct GifOpening {
    bool animated = false;
    // Only when not animated: the first image as 8-bit palette pixels on a picture of
    // the logical screen's size, drawn from its top-left corner (the image's own offset
    // is not applied) without transparency; the rest of the screen is the background
    // colour index.
    DecodedPicture still;
};

// Reads the header and the first image. The GIF is animated when more than the final
// byte of the stream follows that image and `animate` is set. Gives nothing when the
// header, a colour table or the first image cannot be read, or a still picture would
// pass the decoded-picture limit.
std::optional<GifOpening> openGif(ByteView bytes, bool animate);
