#include "desk/win32/PictureBox.h"

#include "desk/win32/BoxPainter.h"
#include "desk/win32/GdiHandles.h"
#include "desk/win32/SleepingClock.h"
#include "picture/animation/LoadGif.h"
#include "picture/HeldBytes.h"
#include "picture/decode/Placement.h"

#include <new>
#include <utility>

namespace {

COLORREF asColorRef(std::uint32_t bbggrr) { return static_cast<COLORREF>(bbggrr & 0xFFFFFF); }

PlacedRect scaled(const PlacedRect& logical, int dpi) {
    const auto px = [dpi](int v) { return MulDiv(v, dpi, USER_DEFAULT_SCREEN_DPI); };
    return {px(logical.x), px(logical.y), px(logical.width), px(logical.height)};
}

// The box's decoders, an animation keeping time by sleeping.
BoxDecoders win32BoxDecoders() {
    BoxDecoders decoders = defaultBoxDecoders();
    decoders.loadGif = [](ByteView bytes, bool animate) {
        return loadGifWithClock(bytes, animate, [] { return std::make_unique<SleepingClock>(); });
    };
    return decoders;
}

// Under Wine what a thread draws on a window reaches the screen when some thread of the
// program waits for messages; the window's own thread may be held by a download for
// seconds. A wait that returns at once lets the worker's frame out. (On Windows the
// drawing is on the screen already and the wait does nothing.)
void letDrawingOut() { MsgWaitForMultipleObjectsEx(0, nullptr, 0, 0, 0); }

} // namespace

PictureBox::PictureBox() : decoders(win32BoxDecoders()) {}

PictureBox::~PictureBox() { discardShown(); }

bool PictureBox::create(HWND parent, const RECT& place) {
    if (!DrawnControl::create(parent, place, WS_CHILD | WS_BORDER)) return false;
    clientResized();
    return true;
}

void PictureBox::setDotsPerInch(int dpi) {
    const std::lock_guard guard(busy);
    dotsPerInch = dpi;
}

void PictureBox::clientResized() {
    RECT now{};
    GetClientRect(window, &now);
    const std::lock_guard guard(busy);
    client = now;
}

// Stop first: a running animation may still be reading storedBytes.
void PictureBox::setPicture(const ByteBlock& block) {
    discardShown();
    replaceHeldBytes(storedBytes, block, [this] { decode(); }, [this] {
        animation.reset();
        shown.reset();
    });
    if (window) InvalidateRect(window, nullptr, FALSE);
}

// The worker has given its device context back by the time stop() returns.
void PictureBox::discardShown() {
    if (animation) animation->stop();
    {
        const std::lock_guard guard(busy);
        dibPixels.clear();
    }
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
    case WM_SIZE: clientResized(); return 0;
    case WM_DESTROY: discardShown(); return 0; // the worker ends before the box goes
    default: return DrawnControl::handleMessage(message, wParam, lParam);
    }
}

void PictureBox::paint() {
    PaintScope scope(window);
    if (animation && !animationStarted) {
        // The first paint only starts the worker, which draws every frame from then on.
        animationStarted = true;
        draw(scope.deviceContext(), {});
        animation->start([this] { drawFrame(); }, [this] { releaseWorkerDc(); });
        return;
    }
    const std::shared_ptr<const ReadyPicture> frame = animation ? animation->currentFrame() : shown;
    draw(scope.deviceContext(), frame);
}

// On the worker's thread, after each frame it has handed over. The box outlives the
// worker: it stops the animation before the picture is replaced and before it goes.
// The worker keeps the device context it takes for its first frame until it ends, and
// gives it back itself (a context goes back on the thread that took it): a context
// taken and given back for each frame costs round trips to the wineserver under Wine.
// The system keeps a kept context's visible area up to date as the window moves.
void PictureBox::drawFrame() {
    const std::shared_ptr<const ReadyPicture> frame = animation->currentFrame();
    if (!workerDc) workerDc = GetDC(window);
    if (!workerDc) return;
    draw(workerDc, frame);
    letDrawingOut();
}

// On the worker's thread, as it ends.
void PictureBox::releaseWorkerDc() {
    if (workerDc) ReleaseDC(window, std::exchange(workerDc, nullptr));
}

// Where the memory left is too little to draw the picture, the background alone.
void PictureBox::draw(HDC dc, const std::shared_ptr<const ReadyPicture>& picture) {
    const std::lock_guard guard(busy);
    const COLORREF background = asColorRef(settings.backgroundColour);
    try {
        drawPicture(dc, picture, background);
    } catch (const std::bad_alloc&) {
        dibPixels.clear();
        paintBox(dc, client, nullptr, {}, background, false, dibPixels);
    }
}

void PictureBox::drawPicture(HDC dc, const std::shared_ptr<const ReadyPicture>& picture,
                             COLORREF background) {
    if (!picture) {
        paintBox(dc, client, nullptr, {}, background, false, dibPixels);
        return;
    }
    const int logicalWidth = MulDiv(client.right, USER_DEFAULT_SCREEN_DPI, dotsPerInch);
    const int logicalHeight = MulDiv(client.bottom, USER_DEFAULT_SCREEN_DPI, dotsPerInch);
    const PlacedRect logical = placePicture(settings.displayMode, picture->naturalWidth,
                                            picture->naturalHeight, logicalWidth, logicalHeight);
    const bool natural = logical.width == picture->naturalWidth &&
                         logical.height == picture->naturalHeight &&
                         dotsPerInch == USER_DEFAULT_SCREEN_DPI;
    paintBox(dc, client, picture, scaled(logical, dotsPerInch), background, natural, dibPixels);
}
