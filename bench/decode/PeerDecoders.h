#pragma once
// The peers our decoders are measured against. Each decodes the whole file to
// pixels in memory and returns the picture's width (0 on failure), so the work
// cannot be optimised away.
#include "bytes/ByteBlock.h"

// QImage::fromData, in the form Qt gives (8-bit and 1-bit BMPs stay indexed);
// rgb24 then converts the result to rows of red, green, blue bytes, as our BMP
// decoder gives.
int decodeWithQt(ByteView bytes, const char* format, bool rgb24 = false);
// SDL2_image's PCX reader: 8-bit files to an 8-bit surface with a 256-entry palette,
// 1-bit ones to a 1-bit surface, as our PCX decoder gives.
int decodePcxWithSdl(ByteView bytes);
int decodeWithStb(ByteView bytes);                     // stb_image, to RGB
int decodeWithLibjpeg(ByteView bytes);                 // libjpeg-turbo, memory source, RGB rows
