#pragma once
// PictureBox: the control that holds a picture's bytes exactly as given and shows
// the picture, placed by its display mode, over its background inside its frame.
// Mouse presses are left to the parent window (a press on the box drags the window).
#include "picture/animation/BoxAnimation.h"
#include "picture/BoxDecoders.h"
#include "picture/decode/BoxSettings.h"
#include "bytes/ByteBlock.h"
#include "picture/decode/PictureFormat.h"
#include "desk/qt/ShownPicture.h"

#include <QFrame>
#include <QImage>
#include <cstdint>
#include <memory>

class PictureBox : public QFrame {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    ~PictureBox() override;

    // Keeps a copy of block, replaces whatever was shown, and repaints.
    void setPicture(const ByteBlock& block);
    // An exact copy of the bytes last given to setPicture (empty when none).
    ByteBlock getPicture() const;

    BorderStyle borderStyle() const { return settings.borderStyle; }
    void setBorderStyle(BorderStyle style);
    void setBorderStyle(int value) { setBorderStyle(clampBorderStyle(value)); }
    std::uint32_t backgroundColour() const { return settings.backgroundColour; }
    void setBackgroundColour(std::uint32_t bbggrr);  // 0x00BBGGRR
    DisplayMode displayMode() const { return settings.displayMode; }
    void setDisplayMode(DisplayMode mode);
    void setDisplayMode(int value) { setDisplayMode(clampDisplayMode(value)); }
    bool animateGif() const { return settings.animateGif; }
    void setAnimateGif(bool on) { settings.animateGif = on; }

    // What the last setPicture recognised, and whether it gave something to show.
    PictureFormat pictureFormat() const { return format; }
    bool showsPicture() const { return !shown.image.isNull() || animation != nullptr; }

    // Replaces the decoders used from the next setPicture on.
    void setDecoders(BoxDecoders replacement) { decoders = std::move(replacement); }

    QSize sizeHint() const override { return {72, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void discardShown();
    void decode();
    void setShown(ShownPicture picture);
    void showLatestFrame();
    void drawShown(QPainter& painter);
    void drawPlaced(QPainter& painter);
    const QImage& scaledTo(QSize size);

    BoxSettings settings;
    BoxDecoders decoders;
    ByteBlock storedBytes;
    PictureFormat format = PictureFormat::Unrecognised;
    ShownPicture shown;    // the still picture or the animation's frame; a null image when none
    QImage scaledImage;    // shown.image at the last placed size it was drawn at, in device pixels
    std::unique_ptr<BoxAnimation> animation;
    bool animationStarted = false;
    std::shared_ptr<const ReadyPicture> shownFrame; // the animation frame in shown
};
