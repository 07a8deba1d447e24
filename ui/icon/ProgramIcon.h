#pragma once
// The program's icon file, built into the program: five 32-bit images of 128, 64, 48, 32
// and 16 pixels, in that order. Its source is generated at build time by GenerateIcon.cpp.
#include "bytes/ByteBlock.h"

ByteView programIconFile();
