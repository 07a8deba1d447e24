#pragma once
// PNG pictures, read by the same PNG reader as the PNG images inside icons.
#include "bytes/ByteBlock.h"
#include "picture/decode/DecodedPicture.h"

#include <optional>

// The picture's pixels at its own size as 0xAARRGGBB values with their alpha (the Icon
// pixel form: the box composes them over its background as it does an icon's), or
// nothing when the bytes are not a whole PNG or its header asks for more than the
// decoded-picture limit.
std::optional<DecodedPicture> decodePng(ByteView bytes);
