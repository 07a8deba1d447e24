#pragma once
// Telling the picture formats apart by the first six bytes (eight for PNG).
#include "bytes/ByteBlock.h"
#include "picture/decode/PictureFormat.h"

// The first matching row of the recognition table wins; fewer than six bytes are
// Unrecognised, whatever they begin with, and PNG needs its whole eight-byte signature.
PictureFormat recognizePictureFormat(ByteView bytes);
