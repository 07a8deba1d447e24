#pragma once
// Drawing a ready picture into a picture box: the picture is laid over the box's
// background colour (icons keep their transparency that way) and copied into place with
// StretchDIBits, in the HALFTONE stretch mode on a screen of more than 16 bits per pixel
// and COLORONCOLOR otherwise. The background is filled only around the picture, so each
// pixel of the box is written once and a frame replaces the one before it whole, straight
// on the window's device context (no memory bitmap made for each frame). An opaque
// picture's own pixels are handed to StretchDIBits (a 32-bit DIB's top byte is not
// read); one with transparency is composed over the background once, not at each paint.
#include "picture/animation/ReadyPicture.h"
#include "picture/decode/Placement.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

// The pixels over an opaque background (0x00BBGGRR): 0x00RRGGBB values, the 32-bit
// DIB layout, one for each premultiplied pixel.
std::vector<std::uint32_t> overBackground(const PremultipliedPixels& pixels, COLORREF background);

// The DIB pixels a box draws: an opaque picture's own, else its composition over the
// background, kept (with the picture it came from) until another picture, part or
// background is drawn.
class DibPixels {
public:
    const std::uint32_t* of(const std::shared_ptr<const ReadyPicture>& picture,
                            const PremultipliedPixels& pixels, COLORREF background);
    void clear();

private:
    std::shared_ptr<const ReadyPicture> owner;
    const PremultipliedPixels* source = nullptr;
    COLORREF composedOver = 0;
    std::vector<std::uint32_t> composed;
};

// The stretch mode for a device of the given bits per pixel.
int stretchModeFor(int bitsPerPixel);

// Where the picture lands when drawn at `placed` (device pixels, from the client area's
// corner): its whole drawn rectangle, uncut. `natural` says whether the placed size is
// the picture's own: a reduced picture then shows its corner kept at natural size. An
// empty rectangle when nothing is drawn.
RECT drawnRect(const ReadyPicture& picture, const PlacedRect& placed, const RECT& client, bool natural);

// Draws the picture at `placed` on dc, clipped to `client`.
void drawReadyPicture(HDC dc, const std::shared_ptr<const ReadyPicture>& picture,
                      const PlacedRect& placed, const RECT& client, COLORREF background,
                      bool natural, DibPixels& dib);

// The whole box: the background around the picture (all of `client` without one), then
// the picture.
void paintBox(HDC dc, const RECT& client, const std::shared_ptr<const ReadyPicture>& picture,
              const PlacedRect& placed, COLORREF background, bool natural, DibPixels& dib);
