/*
 * Composes premultiplied pixels over a background colour and stretches them onto a device context,
 * keeping the composed copy in DibPixels between paints. paintBox fills the background with the
 * picture's rectangle cut out of the clip, then drawReadyPicture clips to the client area, picks
 * the pixels (the natural-size corner or the whole image), asks DibPixels for DIB pixels and hands
 * them to StretchDIBits. drawnRect is the one measure both use, so the area left unfilled and the
 * area drawn are the same rectangle.
 */
#include "desk/win32/BoxPainter.h"

namespace {

// One channel of premultiplied source-over: the pixel's own channel plus the background's, scaled
// by the remaining transparency and rounded to nearest. Alpha 128, own 100, under 255: (255 × 127
// + 127) / 255 = 127, so the result is 227.
std::uint32_t channelOver(std::uint32_t pixel, std::uint32_t background, int shift) {
    const std::uint32_t alpha = pixel >> 24;
    const std::uint32_t own = (pixel >> shift) & 0xFF;
    const std::uint32_t under = (background >> shift) & 0xFF;
    return own + (under * (255 - alpha) + 127) / 255;
}

// Describes the pixels as a 32-bit BI_RGB DIB of their own width and height and stretches the
// whole of it onto the target rectangle.
void stretchPixels(HDC dc, const PremultipliedPixels& pixels, const std::uint32_t* dibPixels,
                   const PlacedRect& to) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, to.x, to.y, to.width, to.height, 0, 0, pixels.width, pixels.height,
                  dibPixels, &info, DIB_RGB_COLORS, SRCCOPY);
}

} // namespace

std::vector<std::uint32_t> overBackground(const PremultipliedPixels& pixels, COLORREF background) {
    // COLORREF is 0x00BBGGRR; the DIB wants 0x00RRGGBB like the pixels.
    const std::uint32_t under = (GetRValue(background) << 16) | (GetGValue(background) << 8) |
                                GetBValue(background);
    // One output value for each source pixel, in the same order, so the DIB keeps the source's
    // width and height.
    std::vector<std::uint32_t> opaque(pixels.argb.size());
    for (std::size_t i = 0; i < opaque.size(); ++i) {
        const std::uint32_t p = pixels.argb[i];
        opaque[i] = channelOver(p, under, 16) << 16 | channelOver(p, under, 8) << 8 |
                    channelOver(p, under, 0);
    }
    return opaque;
}

const std::uint32_t* DibPixels::of(const std::shared_ptr<const ReadyPicture>& picture,
                                   const PremultipliedPixels& pixels, COLORREF background) {
    // Opaque pixels need no composing, and the cached copy is left as it was.
    if (pixels.opaque) return pixels.argb.data();
    // The cached copy is reused only for the same picture object, the same pixel block within it
    // and the same background. Holding owner keeps that picture alive, so the address kept in
    // source still refers to its pixels when it is compared.
    if (owner != picture || source != &pixels || composedOver != background) {
        clear();
        composed = overBackground(pixels, background);
        owner = picture;
        source = &pixels;
        composedOver = background;
    }
    return composed.data();
}

void DibPixels::clear() {
    owner.reset();
    source = nullptr;
    // Swapping with an empty vector gives the memory back, which clear() alone would not.
    std::vector<std::uint32_t>().swap(composed);
}

// 24 or 32 bits per pixel give HALFTONE; 16 or fewer give COLORONCOLOR.
int stretchModeFor(int bitsPerPixel) { return bitsPerPixel > 16 ? HALFTONE : COLORONCOLOR; }

RECT drawnRect(const ReadyPicture& picture, const PlacedRect& placed, const RECT& client, bool natural) {
    if (picture.image.empty() || placed.width <= 0 || placed.height <= 0) return {};
    const int left = client.left + placed.x;
    const int top = client.top + placed.y;
    // At natural size with a corner, the corner's own size is used. For example, a 40×30 corner at
    // placed (8,16), in a client area starting at (0,0), covers (8,16)-(48,46) whatever size
    // placed has.
    if (natural && !picture.corner.empty())
        return {left, top, left + picture.corner.width, top + picture.corner.height};
    return {left, top, left + placed.width, top + placed.height};
}

void drawReadyPicture(HDC dc, const std::shared_ptr<const ReadyPicture>& ready,
                      const PlacedRect& placed, const RECT& client, COLORREF background,
                      bool natural, DibPixels& dib) {
    const ReadyPicture& picture = *ready;
    const RECT to = drawnRect(picture, placed, client, natural);
    if (IsRectEmpty(&to)) return;
    const PremultipliedPixels& pixels =
        natural && !picture.corner.empty() ? picture.corner : picture.image;
    const std::uint32_t* dibPixels = dib.of(ready, pixels, background);
    // Saving the DC lets the clip, stretch mode and brush origin set here be undone at once, so
    // the caller gets its DC back as it came.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    SetStretchBltMode(dc, stretchModeFor(GetDeviceCaps(dc, BITSPIXEL)));
    SetBrushOrgEx(dc, 0, 0, nullptr); // HALFTONE asks for it after the mode is set
    stretchPixels(dc, pixels, dibPixels, {to.left, to.top, to.right - to.left, to.bottom - to.top});
    RestoreDC(dc, saved);
}

void paintBox(HDC dc, const RECT& client, const std::shared_ptr<const ReadyPicture>& picture,
              const PlacedRect& placed, COLORREF background, bool natural, DibPixels& dib) {
    const RECT covered = picture ? drawnRect(*picture, placed, client, natural) : RECT{};
    // The picture's rectangle is cut out of the clip, so the fill does not cover it and each pixel
    // of the box is written only once.
    const int saved = SaveDC(dc);
    if (!IsRectEmpty(&covered))
        ExcludeClipRect(dc, covered.left, covered.top, covered.right, covered.bottom);
    const HBRUSH brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, background);
    FillRect(dc, &client, brush);
    // Restored before drawing, so the picture is not clipped away by the exclusion made for the
    // fill.
    RestoreDC(dc, saved);
    if (picture) drawReadyPicture(dc, picture, placed, client, background, natural, dib);
}
