#pragma once
// The peers our decoders are measured against. Each decodes the whole file to
// pixels in memory and returns the picture's width (0 on failure), so the work
// cannot be optimised away.
#include "bytes/ByteBlock.h"

// QImage::fromData, in the form Qt gives (8-bit and 1-bit BMPs stay indexed);
// fullColour then expands indexed results to 32-bit colour, as our BMP decoder must.
int decodeWithQt(ByteView bytes, const char* format, bool fullColour = false);
int decodeWithStb(ByteView bytes);                     // stb_image, to RGB
int decodeWithLibjpeg(ByteView bytes);                 // libjpeg-turbo, memory source, RGB rows
