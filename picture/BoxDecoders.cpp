#include "picture/BoxDecoders.h"

#include "picture/animation/LoadGif.h"
#include "picture/decode/DecodeStill.h"
#include "picture/decode/Recognition.h"

#include <new>

BoxDecoders defaultBoxDecoders() {
    return {recognizePictureFormat, decodeStillPicture, loadGif};
}

DecodedForBox decodeForBox(const BoxDecoders& decoders, ByteView bytes, bool animateGif) {
    DecodedForBox result;
    result.format = decoders.recognize(bytes);
    try {
        if (result.format == PictureFormat::Gif) {
            GifLoadResult loaded = decoders.loadGif(bytes, animateGif);
            result.still = std::move(loaded.still);
            result.animation = std::move(loaded.animation);
        } else if (result.format != PictureFormat::Unrecognised) {
            result.still = decoders.decodeStill(result.format, bytes);
        }
    } catch (const std::bad_alloc&) {
        // A picture too large for the memory left decodes to nothing, like bytes that
        // do not decode; whatever the decoder had allocated is gone with the unwinding.
    }
    return result;
}
