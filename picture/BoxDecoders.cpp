#include "picture/BoxDecoders.h"

#include "picture/animation/LoadGif.h"
#include "picture/decode/DecodeStill.h"
#include "picture/decode/Recognition.h"

BoxDecoders defaultBoxDecoders() {
    return {recognizePictureFormat, decodeStillPicture, loadGif};
}

DecodedForBox decodeForBox(const BoxDecoders& decoders, ByteView bytes, bool animateGif) {
    DecodedForBox result;
    result.format = decoders.recognize(bytes);
    if (result.format == PictureFormat::Gif) {
        GifLoadResult loaded = decoders.loadGif(bytes, animateGif);
        result.still = std::move(loaded.still);
        result.animation = std::move(loaded.animation);
    } else if (result.format != PictureFormat::Unrecognised) {
        result.still = decoders.decodeStill(result.format, bytes);
    }
    return result;
}
