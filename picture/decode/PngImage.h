#pragma once
// PNG images: PNG pictures, and the PNG images inside ICO and CUR files.
#include "bytes/ByteBlock.h"
#include "picture/decode/MadeIcon.h"

#include <optional>

// Whether the bytes begin with the PNG signature.
bool isPngImage(ByteView bytes);

// The PNG's pixels as 0xAARRGGBB at its own size, or nothing when it is damaged or
// its header asks for more than the decoded-picture limit.
std::optional<MadeIcon> readPngImage(ByteView bytes);
