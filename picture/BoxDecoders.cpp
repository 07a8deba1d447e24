#include "picture/BoxDecoders.h"

#include "picture/animation/LoadGif.h"
#include "picture/decode/DecodeStill.h"
#include "picture/decode/Recognition.h"

BoxDecoders defaultBoxDecoders() {
    return {recognizePictureFormat, decodeStillPicture, loadGif};
}
