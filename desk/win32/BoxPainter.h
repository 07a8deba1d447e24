#pragma once
// Drawing a ready picture into a picture box: the picture is laid over the box's
// background colour (icons keep their transparency that way) and copied into place with
// StretchDIBits, in the HALFTONE stretch mode on a screen of more than 16 bits per pixel
// and COLORONCOLOR otherwise.
#include "picture/animation/ReadyPicture.h"
#include "picture/decode/Placement.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// The pixels over an opaque background (0x00BBGGRR): 0x00RRGGBB values, the 32-bit
// DIB layout, one for each premultiplied pixel.
std::vector<std::uint32_t> overBackground(const PremultipliedPixels& pixels, COLORREF background);

// The stretch mode for a device of the given bits per pixel.
int stretchModeFor(int bitsPerPixel);

// Draws the picture at `placed` (device pixels) on dc, clipped to `client`. `natural`
// says whether the placed size is the picture's own: a reduced picture then shows its
// corner kept at natural size.
void drawReadyPicture(HDC dc, const ReadyPicture& picture, const PlacedRect& placed,
                      const RECT& client, COLORREF background, bool natural);
