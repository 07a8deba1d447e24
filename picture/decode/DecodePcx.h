#pragma once
#include "bytes/ByteBlock.h"
#include "picture/decode/DecodedPicture.h"
#include "picture/decode/PictureFormat.h"

#include <optional>

// An 8-bit one-plane PCX as palette pixels, or a 1-bit one-plane PCX as mono pixels;
// nothing for other layouts or a bad header. The layout comes from the header;
// `format` is only recorded in the result.
std::optional<DecodedPicture> decodePcx(ByteView bytes, PictureFormat format = PictureFormat::Pcx8);
