#include "picture/BoxDecoders.h"

#include "picture/decode/DecodeStill.h"
#include "picture/decode/Recognition.h"

namespace {

// GIF pictures are recognised and their bytes held, but not shown yet: until a GIF
// reader is plugged in here, every GIF loads as nothing.
GifLoadResult loadNoGif(ByteView, bool) { return {}; }

}  // namespace

BoxDecoders defaultBoxDecoders() {
    return {recognizePictureFormat, decodeStillPicture, loadNoGif};
}
