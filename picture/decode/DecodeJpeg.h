#pragma once
#include "bytes/ByteBlock.h"
#include "picture/decode/DecodedPicture.h"

#include <optional>

// The picture as 24-bit colour rows, or nothing when the bytes cannot be decoded.
std::optional<DecodedPicture> decodeJpeg(ByteView bytes);
