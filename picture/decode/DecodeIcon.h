#pragma once
#include "bytes/ByteBlock.h"
#include "picture/decode/DecodedPicture.h"
#include "picture/decode/PictureFormat.h"

#include <optional>

// An ICO or CUR file's chosen image (the 32-pixel entry with 16 or more colours,
// else the last) as an icon with its mask, or nothing. `format` (Icon or Cursor) is
// recorded in the result; both are read and made the same way.
std::optional<DecodedPicture> decodeIconOrCursor(ByteView bytes,
                                                 PictureFormat format = PictureFormat::Icon);
