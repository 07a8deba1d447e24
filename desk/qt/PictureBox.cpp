#include "desk/qt/PictureBox.h"

#include "picture/HeldBytes.h"
#include "picture/decode/Placement.h"

#include <QMouseEvent>
#include <QPainter>

#include <new>

namespace {

QColor colourFromBgr(std::uint32_t bbggrr) {
    return QColor(static_cast<int>(bbggrr & 0xFF), static_cast<int>((bbggrr >> 8) & 0xFF),
                  static_cast<int>((bbggrr >> 16) & 0xFF));
}

// Frame shape, shadow and line widths standing in for each border style.
void applyFrame(QFrame& frame, BorderStyle style) {
    switch (style) {
    case BorderStyle::NoFrame: frame.setFrameStyle(QFrame::NoFrame); break;
    case BorderStyle::Sunken: frame.setFrameStyle(QFrame::WinPanel | QFrame::Sunken); break;
    case BorderStyle::Raised:
        frame.setFrameStyle(QFrame::Panel | QFrame::Raised);
        frame.setLineWidth(3);
        break;
    case BorderStyle::ThinSunken:
        frame.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        frame.setLineWidth(1);
        break;
    case BorderStyle::Framed:
        frame.setFrameStyle(QFrame::Box | QFrame::Raised);
        frame.setLineWidth(2);
        frame.setMidLineWidth(1);
        break;
    case BorderStyle::SingleLine:
        frame.setFrameStyle(QFrame::Box | QFrame::Plain);
        frame.setLineWidth(1);
        frame.setMidLineWidth(0);
        break;
    }
}

// Saves the painter's state and restores it however the scope is left.
class SavedPainter {
public:
    explicit SavedPainter(QPainter& p) : painter(p) { painter.save(); }
    ~SavedPainter() { painter.restore(); }
    SavedPainter(const SavedPainter&) = delete;
    SavedPainter& operator=(const SavedPainter&) = delete;

private:
    QPainter& painter;
};

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QFrame(parent), decoders(defaultBoxDecoders()) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);  // the window-frame colour
    setPalette(pal);
    setAttribute(Qt::WA_OpaquePaintEvent);  // paintEvent fills everything itself
    setBorderStyle(settings.borderStyle);
    resize(sizeHint());
}

PictureBox::~PictureBox() { discardShown(); }

// Stop first: a running animation may still be reading storedBytes.
void PictureBox::setPicture(const ByteBlock& block) {
    discardShown();
    replaceHeldBytes(storedBytes, block, [this] { decode(); }, [this] {
        animation.reset();
        setShown(ShownPicture());
    });
    update();
}

ByteBlock PictureBox::getPicture() const { return storedBytes; }

void PictureBox::setBorderStyle(BorderStyle style) {
    settings.borderStyle = style;
    applyFrame(*this, style);
    update();
}

void PictureBox::setBackgroundColour(std::uint32_t bbggrr) {
    settings.backgroundColour = bbggrr & 0xFFFFFF;
    update();
}

void PictureBox::setDisplayMode(DisplayMode mode) {
    settings.displayMode = mode;
    update();
}

// Stops a running animation (waiting for its worker) before anything it could
// still be drawing from goes away.
void PictureBox::discardShown() {
    if (animation) animation->stop();
    animation.reset();
    animationStarted = false;
    shownFrame.reset();
    setShown(ShownPicture());
    format = PictureFormat::Unrecognised;
}

void PictureBox::decode() {
    DecodedForBox decoded = decodeForBox(decoders, ByteView(storedBytes), settings.animateGif);
    format = decoded.format;
    animation = std::move(decoded.animation);
    if (decoded.still) setShown(toShownPicture(*decoded.still));
}

void PictureBox::setShown(ShownPicture picture) {
    shown = std::move(picture);
    scaledImage = QImage();
}

// Takes the animation's latest frame when it is not the one shown already.
void PictureBox::showLatestFrame() {
    std::shared_ptr<const ReadyPicture> latest = animation->currentFrame();
    if (latest == shownFrame) return;
    shownFrame = std::move(latest);
    setShown(showReady(shownFrame));
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), colourFromBgr(settings.backgroundColour));
    if (animation && !animationStarted) {
        // The first paint only starts the worker; its frames repaint the box.
        animationStarted = true;
        animation->start(
            [this] { QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection); },
            {});
    } else {
        drawShown(painter);
    }
    drawFrame(&painter);
}

// The latest picture over the background; where the memory left is too little to draw
// it, the background alone.
void PictureBox::drawShown(QPainter& painter) {
    try {
        if (animation) showLatestFrame();
        drawPlaced(painter);
    } catch (const std::bad_alloc&) {
        setShown(ShownPicture());
    }
}

// Draws the shown picture with the box's placement: a copy where it is drawn at the
// size it is kept at, else its scaled copy (made once per picture and size).
void PictureBox::drawPlaced(QPainter& painter) {
    const QImage& picture = shown.image;
    if (picture.isNull()) return;
    const QRect client = contentsRect();
    const PlacedRect placed = placePicture(settings.displayMode, shown.natural.width(),
                                           shown.natural.height(), client.width(), client.height());
    if (placed.width <= 0 || placed.height <= 0) return;
    const QPoint at = client.topLeft() + QPoint(placed.x, placed.y);
    const QSize size(placed.width, placed.height);
    const SavedPainter saved(painter);
    painter.setClipRect(client);
    // A reduced picture at natural size: the part that shows is its top left, kept as it is.
    const bool cornerShows = size == shown.natural && !shown.corner.isNull() &&
                             QRect(at, shown.corner.size()).contains(client.intersected(QRect(at, size)));
    if (cornerShows)
        painter.drawImage(at, shown.corner);
    else if (size == picture.size())
        painter.drawImage(at, picture);
    else // reduced or enlarged from the picture's own pixels at the device's resolution
        painter.drawImage(QRect(at, size),
                          scaledTo((QSizeF(size) * painter.device()->devicePixelRatioF()).toSize()));
}

// The shown picture scaled to size, kept until the size or the picture changes.
const QImage& PictureBox::scaledTo(QSize size) {
    if (scaledImage.size() != size)
        scaledImage = shown.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaledImage;
}

void PictureBox::mousePressEvent(QMouseEvent* event) { event->ignore(); }
void PictureBox::mouseReleaseEvent(QMouseEvent* event) { event->ignore(); }
void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) { event->ignore(); }
void PictureBox::mouseMoveEvent(QMouseEvent* event) { event->ignore(); }
