#pragma once
// PictureBox: the control that holds a picture's bytes exactly as given and shows the
// picture, placed by its display mode, over its background inside a one-pixel frame.
// Presses go to the window beneath (a press on the box drags the window).
//
// An animated GIF's worker draws each frame into the box itself, through a device
// context of the box's own (GetDC on the worker's thread, kept while it runs and given
// back there with ReleaseDC as it ends), so an animation goes on
// while the window's thread is held (a download blocks it). The worker's drawing and the box's paint never
// overlap: each holds the box's busy lock while it draws.
#include "bytes/ByteBlock.h"
#include "desk/win32/BoxPainter.h"
#include "desk/win32/DrawnControl.h"
#include "picture/BoxDecoders.h"
#include "picture/animation/BoxAnimation.h"
#include "picture/animation/ReadyPicture.h"
#include "picture/decode/BoxSettings.h"
#include "picture/decode/PictureFormat.h"

#include <memory>
#include <mutex>

class PictureBox : public DrawnControl {
public:
    PictureBox();
    ~PictureBox() override;

    // Creates the box, hidden, with its frame. False when it is refused.
    bool create(HWND parent, const RECT& place);

    // Keeps a copy of block, replaces whatever was shown, and repaints.
    void setPicture(const ByteBlock& block);
    // An exact copy of the bytes last given to setPicture (empty when none).
    ByteBlock getPicture() const { return storedBytes; }

    PictureFormat pictureFormat() const { return format; }
    bool showsPicture() const { return shown != nullptr || animation != nullptr; }
    bool isAnimating() const { return animation != nullptr; }

    // Device pixels per 96 of a logical pixel: placement is worked out at the box's
    // logical size and drawn at the device's.
    void setDotsPerInch(int dpi);

    // Replaces the decoders used from the next setPicture on.
    void setDecoders(BoxDecoders replacement) { decoders = std::move(replacement); }

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void discardShown();
    void decode();
    void paint();
    void drawFrame();
    void releaseWorkerDc();
    void draw(HDC dc, const std::shared_ptr<const ReadyPicture>& picture);
    void drawPicture(HDC dc, const std::shared_ptr<const ReadyPicture>& picture,
                     COLORREF background); // under busy
    void clientResized();

    BoxSettings settings;
    BoxDecoders decoders;
    ByteBlock storedBytes;
    PictureFormat format = PictureFormat::Unrecognised;
    std::shared_ptr<const ReadyPicture> shown; // the still picture
    std::unique_ptr<BoxAnimation> animation;
    bool animationStarted = false;
    // The busy lock: held while the box is drawn, by its paint or by the worker. It also
    // guards what the worker reads of the box: its client size and its resolution.
    std::mutex busy;
    RECT client{};
    int dotsPerInch = USER_DEFAULT_SCREEN_DPI;
    DibPixels dibPixels;    // under busy
    HDC workerDc = nullptr; // the worker's alone, from its first frame until it ends
};
