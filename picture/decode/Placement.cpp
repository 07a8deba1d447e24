#include "picture/decode/Placement.h"

#include <algorithm>

namespace {

// Centred at natural size when the picture fits; otherwise scaled down by one factor
// for both sides (the smaller of the two ratios), sizes truncated, and centred again
// inside the clipped extent. All halvings round down.
PlacedRect fitPicture(int w, int h, int cw, int ch) {
    const int dw = std::min(w, cw);
    const int dh = std::min(h, ch);
    PlacedRect r{(cw - dw) / 2, (ch - dh) / 2, w, h};
    if (w > cw || h > ch) {
        const double s = std::min(static_cast<double>(dw) / w, static_cast<double>(dh) / h);
        const int sw = static_cast<int>(w * s);
        const int sh = static_cast<int>(h * s);
        r.x += (dw - sw) / 2;
        r.y += (dh - sh) / 2;
        r.width = sw;
        r.height = sh;
    }
    return r;
}

}  // namespace

PlacedRect placePicture(DisplayMode mode, int width, int height, int clientWidth,
                        int clientHeight) {
    if (width <= 0 || height <= 0 || clientWidth <= 0 || clientHeight <= 0) return {};
    switch (mode) {
    case DisplayMode::Normal: return {0, 0, width, height};
    case DisplayMode::Stretch: return {0, 0, clientWidth, clientHeight};
    case DisplayMode::Fit: break;
    }
    return fitPicture(width, height, clientWidth, clientHeight);
}
