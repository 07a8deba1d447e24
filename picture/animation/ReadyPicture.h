#pragma once
// ReadyPicture: a picture as a box draws it, made once, off the paint: premultiplied
// 0xAARRGGBB pixels (the pixel layout of a premultiplied 32-bit image on this
// machine), so the box wraps them as an image without converting them. A very large
// picture is kept reduced, so that drawing it never needs a full-size 32-bit copy (a
// header of a few bytes may declare hundreds of megabytes of pixels). No Qt.
#include "picture/decode/DecodedPicture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// width * height premultiplied 0xAARRGGBB values, top row first, no padding.
struct PremultipliedPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    bool opaque = false; // every alpha is 0xFF: the pixels look the same over any background

    bool empty() const { return width <= 0 || height <= 0; }
};

struct ReadyPicture {
    int naturalWidth = 0; // the picture's own size: where it is placed depends on this
    int naturalHeight = 0;
    PremultipliedPixels image;  // at the natural size, or reduced (see below)
    PremultipliedPixels corner; // reduced pictures only: the top-left part at natural size
};

// Pictures of more pixels than this are reduced. (Fuzzing builds lower both figures
// with the decode limit: see cmake/Sanitizers.cmake.)
#ifdef TAVIMOR_SHOWN_PIXELS
inline constexpr long long maxShownPixels = TAVIMOR_SHOWN_PIXELS;
#else
inline constexpr long long maxShownPixels = 1024LL * 1024;
#endif
// The side of the top-left part kept at the natural size: at natural size a box shows
// only the part of the picture under its client area, which is far smaller than this.
#ifdef TAVIMOR_CORNER_SIDE
inline constexpr int cornerSide = TAVIMOR_CORNER_SIDE;
#else
inline constexpr int cornerSide = 1024;
#endif

// The picture ready to draw: at natural size when it has at most maxShownPixels pixels;
// otherwise reduced by the smallest whole factor that brings it within that, each
// reduced pixel the mean of the block it stands for, plus the corner. Icons keep their
// transparency; every other form is opaque. A picture whose pixel buffer does not match
// its size gives an empty image.
ReadyPicture makeReadyPicture(const DecodedPicture& picture);

// Bytes in one stored row of `width` pixels in the picture's form (icons: 4 a pixel).
std::size_t storedRowBytes(const DecodedPicture& picture, int width);

// Whether the picture's pixel buffer holds exactly its width x height pixels.
bool buffersMatch(const DecodedPicture& picture);
