#pragma once
// Telling the picture formats apart by the first six bytes.
#include "bytes/ByteBlock.h"
#include "picture/decode/PictureFormat.h"

// The first matching row of the recognition table wins; fewer than six bytes are
// Unrecognised, whatever they begin with.
PictureFormat recognizePictureFormat(ByteView bytes);
