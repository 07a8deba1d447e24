#include "desk/win32/PictureBox.h"

#include "desk/win32/BoxPainter.h"
#include "desk/win32/GdiHandles.h"
#include "picture/decode/Placement.h"

namespace {

// Posted by an animation's worker: a new frame is ready.
constexpr UINT frameReadyMessage = WM_APP + 1;

COLORREF asColorRef(std::uint32_t bbggrr) { return static_cast<COLORREF>(bbggrr & 0xFFFFFF); }

PlacedRect scaled(const PlacedRect& logical, int dpi) {
    const auto px = [dpi](int v) { return MulDiv(v, dpi, USER_DEFAULT_SCREEN_DPI); };
    return {px(logical.x), px(logical.y), px(logical.width), px(logical.height)};
}

} // namespace

PictureBox::PictureBox() : decoders(defaultBoxDecoders()) {}

PictureBox::~PictureBox() { discardShown(); }

bool PictureBox::create(HWND parent, const RECT& place) {
    return DrawnControl::create(parent, place, WS_CHILD | WS_BORDER);
}

// Stop first, then replace: a running animation may still be reading storedBytes.
void PictureBox::setPicture(const ByteBlock& block) {
    discardShown();
    storedBytes = block;
    if (!storedBytes.empty()) decode();
    if (window) InvalidateRect(window, nullptr, FALSE);
}

void PictureBox::discardShown() {
    if (animation) animation->stop();
    animation.reset();
    animationStarted = false;
    shown.reset();
    format = PictureFormat::Unrecognised;
}

void PictureBox::decode() {
    DecodedForBox decoded = decodeForBox(decoders, ByteView(storedBytes), settings.animateGif);
    format = decoded.format;
    animation = std::move(decoded.animation);
    if (decoded.still) shown = std::make_shared<const ReadyPicture>(makeReadyPicture(*decoded.still));
}

LRESULT PictureBox::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case frameReadyMessage:
        // A frame posted before the animation was stopped finds none: nothing to draw.
        if (animation) InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_DESTROY: discardShown(); return 0; // the worker ends before the box goes
    default: return DrawnControl::handleMessage(message, wParam, lParam);
    }
}

// Drawn off the screen first, so that an animation's frames replace each other whole.
void PictureBox::paint() {
    PaintScope scope(window);
    RECT client{};
    GetClientRect(window, &client);
    const HDC dc = scope.deviceContext();
    MemoryDc memory(CreateCompatibleDC(dc));
    GdiObject<HBITMAP> canvas(CreateCompatibleBitmap(dc, client.right, client.bottom));
    if (!memory || !canvas) {
        paintInto(dc, client);
        return;
    }
    SelectScope selected(memory.get(), canvas.get());
    paintInto(memory.get(), client);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
}

void PictureBox::paintInto(HDC dc, const RECT& client) {
    GdiObject<HBRUSH> background(CreateSolidBrush(asColorRef(settings.backgroundColour)));
    FillRect(dc, &client, background.get());
    if (animation && !animationStarted) {
        // The first paint only starts the worker; its frames repaint the box.
        animationStarted = true;
        HWND box = window;
        animation->start([box] { PostMessageW(box, frameReadyMessage, 0, 0); });
        return;
    }
    if (animation) shown = animation->currentFrame();
    drawShown(dc, client);
}

void PictureBox::drawShown(HDC dc, const RECT& client) {
    if (!shown) return;
    const int logicalWidth = MulDiv(client.right, USER_DEFAULT_SCREEN_DPI, dotsPerInch);
    const int logicalHeight = MulDiv(client.bottom, USER_DEFAULT_SCREEN_DPI, dotsPerInch);
    const PlacedRect logical = placePicture(settings.displayMode, shown->naturalWidth,
                                            shown->naturalHeight, logicalWidth, logicalHeight);
    const bool natural = logical.width == shown->naturalWidth &&
                         logical.height == shown->naturalHeight &&
                         dotsPerInch == USER_DEFAULT_SCREEN_DPI;
    drawReadyPicture(dc, *shown, scaled(logical, dotsPerInch), client,
                     asColorRef(settings.backgroundColour), natural);
}
