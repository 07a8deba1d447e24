#pragma once
// Decoding a still picture of a recognised format.
#include "bytes/ByteBlock.h"
#include "picture/decode/DecodedPicture.h"
#include "picture/decode/PictureFormat.h"

#include <optional>

// Jpeg, Bmp, Icon, Cursor, Pcx8, PcxMono and Png go to their decoders; Gif (a matter for
// the GIF reader) and Unrecognised give nothing.
std::optional<DecodedPicture> decodeStillPicture(PictureFormat format, ByteView bytes);
