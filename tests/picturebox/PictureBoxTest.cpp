// The PictureBox widget: the bytes it keeps, what it paints for each pixel form and
// setting, that presses go to the parent, and how it drives an animation.
#include "GrabChecks.h"
#include "desk/qt/PictureBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <memory>

namespace {

// The bytes of a string literal, zero bytes included, without its terminator.
template <std::size_t N>
ByteBlock bytesOf(const char (&text)[N]) {
    // The length comes from the array type, not from a search for a zero byte, so zero bytes
    // inside are kept; N - 1 drops only the terminator.
    return ByteBlock(text, text + N - 1);
}

// Three bytes a pixel, red, green, blue, rows one after another with no padding: 40 x 40 gives
// 4800 bytes.
DecodedPicture solidRgb(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    DecodedPicture p;
    p.format = PictureFormat::Bmp;
    p.width = w;
    p.height = h;
    p.form = PixelForm::Rgb24;
    for (int i = 0; i < w * h; ++i) p.pixels.insert(p.pixels.end(), {r, g, b});
    return p;
}

// Columns of one pixel, red where x is even and blue where it is odd.
DecodedPicture stripedPalette(int w, int h) {
    DecodedPicture p;
    p.format = PictureFormat::Bmp;
    p.width = w;
    p.height = h;
    p.form = PixelForm::Palette8;
    p.palette[0] = 0xFF0000;
    p.palette[1] = 0x0000FF;
    p.pixels.resize(std::size_t(w) * std::size_t(h), 0);
    // i % w is the pixel's column, and its parity picks palette index 0, red, for even columns and
    // 1, blue, for odd ones.
    for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = std::uint8_t(i % std::size_t(w) % 2);
    return p;
}

// Real recognition; every recognised still picture decodes to `picture`.
BoxDecoders decodingTo(DecodedPicture picture, int* calls = nullptr) {
    // Starts from the real decoders so recognition of the bytes works as in the program; only the
    // still-picture decode is replaced.
    BoxDecoders d = defaultBoxDecoders();
    // The picture is captured by value, so every call hands back the same copy; calls, when given,
    // counts the decodes so a test can see whether the box decoded again.
    d.decodeStill = [picture, calls](PictureFormat, ByteView) {
        if (calls) ++*calls;
        return std::optional<DecodedPicture>(picture);
    };
    return d;
}

// Shared by a test and its FakeAnimation, so the test can still read it after the box has
// destroyed the animation.
struct AnimationLog {
    int starts = 0;
    int stops = 0;
    int frameRequests = 0;
    bool destroyed = false;
    bool stoppedBeforeDestroyed = false;
    std::function<void()> frameReady;
    ByteBlock bytesAtStop; // what the animation's view of its bytes held when stopped
};

// Hands over the frame made from `picture` once started, or the one a test sets.
class FakeAnimation : public BoxAnimation {
public:
    // The frame is made once from picture; loadedFrom is only a view of the bytes the loader was
    // handed, so reading it later shows whatever they hold then.
    FakeAnimation(std::shared_ptr<AnimationLog> sharedLog, const DecodedPicture& picture,
                  ByteView loadedFrom = {})
        : log(std::move(sharedLog)), bytes(loadedFrom),
          frame(std::make_shared<const ReadyPicture>(makeReadyPicture(picture))) {}
    // Records whether stop ran before destruction, the order the box must keep.
    ~FakeAnimation() override {
        log->stoppedBeforeDestroyed = log->stops > 0;
        log->destroyed = true;
    }
    // Keeps the frame-ready callback so a test can call it as the worker would; the second
    // callback is ignored.
    void start(std::function<void()> frameReady, std::function<void()>) override {
        ++log->starts;
        log->frameReady = std::move(frameReady);
    }
    void stop() override {
        // Only the first stop copies the viewed bytes: had the box already replaced its bytes, the
        // copy would hold the new ones.
        if (log->stops++ == 0) log->bytesAtStop.assign(bytes.begin(), bytes.end());
    }
    // Counts every request; until start it hands back no frame.
    std::shared_ptr<const ReadyPicture> currentFrame() override {
        ++log->frameRequests;
        return log->starts > 0 ? frame : nullptr;
    }
    // Stands in for the worker replacing its frame; the box sees it at its next request.
    void handOver(const DecodedPicture& picture) {
        frame = std::make_shared<const ReadyPicture>(makeReadyPicture(picture));
    }

private:
    std::shared_ptr<AnimationLog> log;
    ByteView bytes;
    std::shared_ptr<const ReadyPicture> frame;
};

const ByteBlock gifBytes = bytesOf("GIF89a\x02\x00\x02\x00\x80\x00\x00;");
// Not a real bitmap: each test that sets it also gives the box decoders that hand back a made
// picture.
const ByteBlock bmpLike = bytesOf("BM fake bitmap bytes");

// Records each press in its own coordinates and accepts it, so a press passed on from a child
// shows up with the child's offset added.
class PressRecorder : public QWidget {
public:
    QList<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        presses.append(event->position().toPoint());
        event->accept();
    }
};

}  // namespace

class PictureBoxTest : public QObject {
    Q_OBJECT
private slots:
    void newBoxShowsFrameAndBackground() {
        PictureBox box;
        // 72 x 56 with a one-pixel frame leaves the 70 x 54 client area every placement below is
        // centred in.
        QCOMPARE(box.size(), QSize(72, 56));
        QCOMPARE(box.contentsRect(), clientArea());
        QCOMPARE(box.borderStyle(), BorderStyle::SingleLine);
        QCOMPARE(box.displayMode(), DisplayMode::Fit);
        // Colours here are 0x00BBGGRR, so this is white.
        QCOMPARE(box.backgroundColour(), 0x00FFFFFFu);
        QVERIFY(box.animateGif());
        const QImage shot = grabImage(box);
        CHECK_FRAME(shot, QColor(Qt::black));
        CHECK_REGION(shot, clientArea(), QColor(Qt::white), 0);
    }

    // Whatever the bytes, the box hands back exactly them; these show nothing.
    void keepsBytesItCannotShow_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("html page") << QByteArray("<html><body>404 Not Found</body></html>\r\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("five bytes starting like a jpeg") << QByteArray("\xFF\xD8\xFF\xE0\x00", 5);
        QTest::newRow("damaged jpeg") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00garbage", 17);
        QTest::newRow("bmp too short") << QByteArray("BM\x00\x00\x00\x00\x00\x00", 8);
        // With the default decoders these bytes are handed back but leave nothing shown.
        QTest::newRow("gif held but not shown") << QByteArray(reinterpret_cast<const char*>(gifBytes.data()),
                                                             static_cast<qsizetype>(gifBytes.size()));
        QTest::newRow("zero bytes inside") << QByteArray("\x00\x01\x00\x00\xFF\x00\x42", 7);
    }
    void keepsBytesItCannotShow() {
        QFETCH(QByteArray, bytes);
        const ByteBlock block(bytes.begin(), bytes.end());
        PictureBox box;
        box.setPicture(block);
        QCOMPARE(box.getPicture(), block);
        QVERIFY(!box.showsPicture());
        CHECK_REGION(grabImage(box), clientArea(), QColor(Qt::white), 0);
    }

    void emptyBlockAfterPictureClearsIt() {
        PictureBox box;
        box.setDecoders(decodingTo(solidRgb(40, 40, 200, 0, 0)));
        box.setPicture(bmpLike);
        QVERIFY(box.showsPicture());
        // An empty block clears the shown picture and the kept bytes alike, so the client is white
        // again.
        box.setPicture({});
        QVERIFY(!box.showsPicture());
        QVERIFY(box.getPicture().empty());
        CHECK_REGION(grabImage(box), clientArea(), QColor(Qt::white), 0);
    }

    void sameBytesTwiceDecodeTwice() {
        int calls = 0;
        PictureBox box;
        box.setDecoders(decodingTo(solidRgb(40, 40, 0, 0, 200), &calls));
        box.setPicture(bmpLike);
        const QImage first = grabImage(box);
        box.setPicture(bmpLike);
        // Equal bytes set again are not skipped: the decoder runs each time, and the result paints
        // the same.
        QCOMPARE(calls, 2);
        QCOMPARE(box.pictureFormat(), PictureFormat::Bmp);
        QCOMPARE(grabImage(box), first);
        // A 40 x 40 picture centred in the 70 x 54 client starts at (15, 7), which is (16, 8) in
        // the widget.
        CHECK_REGION(first, QRect(16, 8, 40, 40), QColor(0, 0, 200), 0);
    }

    void laterBytesReplaceEarlierOnes() {
        PictureBox box;
        box.setDecoders(decodingTo(solidRgb(40, 40, 0, 0, 200)));
        box.setPicture(bmpLike);
        const ByteBlock html = bytesOf("<html>");
        // Bytes that show nothing replace a shown picture rather than leaving it painted.
        box.setPicture(html);
        QCOMPARE(box.getPicture(), html);
        QVERIFY(!box.showsPicture());
        CHECK_REGION(grabImage(box), clientArea(), QColor(Qt::white), 0);
    }

    // Each pixel form, 40 x 40 with distinct left and right halves, lands at (15, 7).
    void pixelForms_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        QTest::newRow("rgb24") << int(PixelForm::Rgb24) << QColor(10, 20, 30) << QColor(250, 128, 1);
        QTest::newRow("palette8") << int(PixelForm::Palette8) << QColor(0x12, 0x34, 0x56) << QColor(0xAB, 0xCD, 0xEF);
        QTest::newRow("mono1") << int(PixelForm::Mono1) << QColor(Qt::black) << QColor(Qt::white);
        // Right half transparent: the background (set to pure green) shows through.
        QTest::newRow("icon") << int(PixelForm::Icon) << QColor(200, 30, 40) << QColor(0, 255, 0);
    }
    void pixelForms() {
        QFETCH(int, form);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        DecodedPicture p;
        p.format = PictureFormat::Bmp;
        p.width = 40;
        p.height = 40;
        p.form = static_cast<PixelForm>(form);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const bool isLeft = x < 20;
                const QColor c = isLeft ? left : right;
                // Each form fills its own buffer: Rgb24 three bytes a pixel, Palette8 one index,
                // Icon one 32-bit value in argb whose top byte is 0xFF on the left and zero on the
                // right; Mono1 is filled a row at a time below.
                if (p.form == PixelForm::Rgb24)
                    p.pixels.insert(p.pixels.end(), {std::uint8_t(c.red()), std::uint8_t(c.green()),
                                                     std::uint8_t(c.blue())});
                else if (p.form == PixelForm::Palette8)
                    p.pixels.push_back(isLeft ? 3 : 250);
                else if (p.form == PixelForm::Icon)
                    p.argb.push_back(isLeft ? (0xFF000000u | c.rgb()) : 0x00FF00FFu);
            }
            // Five bytes make exactly one 40-pixel row; by the row's expected colours, zero bits
            // paint black and one bits white.
            if (p.form == PixelForm::Mono1)  // 40 bits: 20 zeros, then 20 ones
                p.pixels.insert(p.pixels.end(), {0x00, 0x00, 0x0F, 0xFF, 0xFF});
        }
        // Only the Palette8 row reads these entries, written as 0xRRGGBB unlike the 0x00BBGGRR
        // background: index 3 gives (0x12, 0x34, 0x56) on the left.
        p.palette[3] = 0x123456;
        p.palette[250] = 0xABCDEF;

        PictureBox box;
        box.setBackgroundColour(0x0000FF00);  // 0x00BBGGRR: green
        box.setDecoders(decodingTo(p));
        // Any bytes will do here, since the replaced decoder hands back p.
        box.setPicture(bmpLike);
        const QImage shot = grabImage(box);
        CHECK_REGION(shot, QRect(16, 8, 20, 40), left, 0);
        CHECK_REGION(shot, QRect(36, 8, 20, 40), right, 0);
        for (const QRect& band : around(QRect(16, 8, 40, 40)))
            CHECK_REGION(shot, band, QColor(0, 255, 0), 0);
        CHECK_FRAME(shot, QColor(Qt::black));
    }

    // A picture whose pixel buffer does not match its size shows nothing.
    void inconsistentPictureShowsNothing() {
        DecodedPicture p = solidRgb(40, 40, 1, 2, 3);
        // One byte short, 4799 where 40 x 40 x 3 needs 4800; the box still keeps the bytes it was
        // given.
        p.pixels.resize(p.pixels.size() - 1);
        PictureBox box;
        box.setDecoders(decodingTo(p));
        box.setPicture(bmpLike);
        QVERIFY(!box.showsPicture());
        QCOMPARE(box.getPicture(), bmpLike);
    }

    void displayModes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("size");
        QTest::addColumn<QRect>("covered");  // widget coordinates
        // Fit leaves a picture smaller than the client at its own size, centred.
        QTest::newRow("fit small") << int(DisplayMode::Fit) << 40 << QRect(16, 8, 40, 40);
        // Fit shrinks 100 x 100 to the 54-pixel height: x = 1 + (70 - 54) / 2 = 9, y = 1.
        QTest::newRow("fit large") << int(DisplayMode::Fit) << 100 << QRect(9, 1, 54, 54);
        // Normal draws from the client's top-left corner, without centring.
        QTest::newRow("normal small") << int(DisplayMode::Normal) << 40 << QRect(1, 1, 40, 40);
        QTest::newRow("normal large is clipped") << int(DisplayMode::Normal) << 100 << clientArea();
        // Stretch fills the whole client whatever the picture's size.
        QTest::newRow("stretch small") << int(DisplayMode::Stretch) << 40 << clientArea();
        QTest::newRow("stretch large") << int(DisplayMode::Stretch) << 100 << clientArea();
        // Mode 7 is out of range and acts as Fit.
        QTest::newRow("out of range is fit") << 7 << 100 << QRect(9, 1, 54, 54);
    }
    void displayModes() {
        QFETCH(int, mode);
        QFETCH(int, size);
        QFETCH(QRect, covered);
        PictureBox box;
        box.setDisplayMode(mode);
        box.setDecoders(decodingTo(solidRgb(size, size, 90, 160, 20)));
        box.setPicture(bmpLike);
        const QImage shot = grabImage(box);
        // Scaling may shift a channel by one, hence the tolerance.
        CHECK_REGION(shot, covered, QColor(90, 160, 20), 1);
        for (const QRect& band : around(covered))
            CHECK_REGION(shot, band, QColor(Qt::white), 0);
        CHECK_FRAME(shot, QColor(Qt::black));
    }

    // A large picture scaled down is smoothed, not sampled: a fine black and white
    // checkerboard comes out as an even grey.
    void downscalingIsSmooth() {
        // Every pixel with an even x + y becomes white and the rest stay black, so any 2 x 2 block
        // averages 127.5.
        DecodedPicture p = solidRgb(100, 100, 0, 0, 0);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if ((x + y) % 2 == 0)
                    for (int c = 0; c < 3; ++c) p.pixels[std::size_t(y * 100 + x) * 3 + std::size_t(c)] = 255;
        PictureBox box;
        box.setDecoders(decodingTo(p));
        box.setPicture(bmpLike);
        // The sampled square lies inside the 54 x 54 fitted picture at (9, 1), away from its
        // edges; picking single pixels would give black or white there, far outside 24.
        CHECK_REGION(grabImage(box), QRect(20, 10, 30, 30), QColor(128, 128, 128), 24);
    }

    // A picture of more pixels than a box keeps at full size is kept reduced, yet placed
    // by its natural size: 2048 x 1024 of one-pixel red and blue columns, fitted, fills
    // 70 x 35 in the middle with their mix; at natural size its own columns show.
    void veryLargePictureIsFittedByItsNaturalSize() {
        PictureBox box;
        box.setDecoders(decodingTo(stripedPalette(2048, 1024)));
        box.setPicture(bmpLike);
        const QImage shot = grabImage(box);
        // 2048 x 1024 fitted to width 70 is 70 x 35; (54 - 35) / 2 = 9 plus the frame gives y 10,
        // and red and blue columns average to (128, 0, 128).
        const QRect placed(1, 10, 70, 35);
        CHECK_REGION(shot, placed, QColor(128, 0, 128), 2);
        for (const QRect& band : around(placed))
            CHECK_REGION(shot, band, QColor(Qt::white), 0);
    }
    void veryLargePictureShowsItsOwnPixelsAtNaturalSize() {
        PictureBox box;
        box.setDisplayMode(DisplayMode::Normal);
        box.setDecoders(decodingTo(stripedPalette(2048, 1024)));
        box.setPicture(bmpLike);
        const QImage shot = grabImage(box);
        // Widget column x shows picture column x - 1: widget x 1 is column 0, even, so red; a
        // reduced copy would blend neighbouring columns instead.
        for (int x = 1; x <= 70; ++x)
            CHECK_REGION(shot, QRect(x, 1, 1, 54), x % 2 ? QColor(255, 0, 0) : QColor(0, 0, 255), 0);
    }

    void borderStyles_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QRect>("client");
        QTest::newRow("no frame") << 0 << 0 << QRect(0, 0, 72, 56);
        QTest::newRow("sunken") << 1 << 1 << QRect(2, 2, 68, 52);
        QTest::newRow("thin sunken") << 3 << 3 << QRect(1, 1, 70, 54);
        QTest::newRow("single line") << 5 << 5 << clientArea();
        // Values below the range become 0 and above it 5; the sunken style takes two pixels a
        // side, the thin sunken and single line one.
        QTest::newRow("below range") << -4 << 0 << QRect(0, 0, 72, 56);
        QTest::newRow("above range") << 9 << 5 << clientArea();
    }
    void borderStyles() {
        QFETCH(int, style);
        QFETCH(int, expected);
        QFETCH(QRect, client);
        PictureBox box;
        box.setBorderStyle(style);
        QCOMPARE(int(box.borderStyle()), expected);
        QCOMPARE(box.contentsRect(), client);
        CHECK_REGION(grabImage(box), client, QColor(Qt::white), 0);
    }

    void backgroundColourIsBlueGreenRed() {
        PictureBox box;
        // In 0x00BBGGRR, 0x99 is the red, 0x66 the green and 0x33 the blue.
        box.setBackgroundColour(0x00336699);
        CHECK_REGION(grabImage(box), clientArea(), QColor(0x99, 0x66, 0x33), 0);
    }

    // A press on the box is left to its parent, which drags the window.
    void pressesGoToTheParent() {
        PressRecorder parent;
        parent.resize(200, 100);
        PictureBox box(&parent);
        box.move(20, 30);
        parent.show();
        QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(5, 6));
        // The box sits at (20, 30) in the parent, so the press at (5, 6) arrives as (25, 36): the
        // box does not take it.
        QCOMPARE(parent.presses, QList<QPoint>{QPoint(25, 36)});
        QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(5, 6));
    }

    void gifLoaderGetsBytesAndAnimateSetting() {
        // Starts true so the check below shows the loader really was given false.
        bool sawAnimate = true;
        ByteBlock seen;
        BoxDecoders d = defaultBoxDecoders();
        d.loadGif = [&](ByteView bytes, bool animate) {
            seen.assign(bytes.begin(), bytes.end());
            sawAnimate = animate;
            // A result with a still picture and no animation: the box shows it as a plain picture,
            // of format Gif.
            GifLoadResult result;
            result.still = solidRgb(40, 40, 7, 8, 9);
            return result;
        };
        PictureBox box;
        box.setAnimateGif(false);
        box.setDecoders(d);
        box.setPicture(gifBytes);
        QCOMPARE(seen, gifBytes);
        QVERIFY(!sawAnimate);
        QCOMPARE(box.pictureFormat(), PictureFormat::Gif);
        CHECK_REGION(grabImage(box), QRect(16, 8, 40, 40), QColor(7, 8, 9), 0);
    }

    // The first paint starts the animation and shows only the background; later paints
    // draw its canvas; new bytes stop it before it goes away.
    void animationStartsAtFirstPaintAndStopsOnReplace() {
        auto log = std::make_shared<AnimationLog>();
        BoxDecoders d = defaultBoxDecoders();
        d.loadGif = [log](ByteView, bool) {
            GifLoadResult result;
            result.animation = std::make_unique<FakeAnimation>(log, solidRgb(100, 100, 0, 90, 0));
            return result;
        };
        PictureBox box;
        box.setDecoders(d);
        box.setPicture(gifBytes);
        // Setting the bytes alone does not start the animation.
        QCOMPARE(log->starts, 0);
        QVERIFY(box.showsPicture());

        // The first paint starts the worker and draws only the background.
        CHECK_REGION(grabImage(box), clientArea(), QColor(Qt::white), 0);
        QCOMPARE(log->starts, 1);
        QVERIFY(log->frameReady);

        // The second paint draws the 100 x 100 frame fitted to 54 x 54 at (9, 1), and does not
        // start the worker again.
        CHECK_REGION(grabImage(box), QRect(9, 1, 54, 54), QColor(0, 90, 0), 1);
        QCOMPARE(log->starts, 1);

        // Replacing the bytes must stop the animation and only then destroy it.
        box.setPicture(bmpLike);
        QVERIFY(log->destroyed);
        QVERIFY(log->stoppedBeforeDestroyed);
        QCOMPARE(box.getPicture(), bmpLike);
    }

    // The worker may read the box's bytes until it has stopped: new bytes (of the same
    // length, so they would land in the same place) replace them only after the stop.
    void animationStopsBeforeItsBytesAreReplaced() {
        auto log = std::make_shared<AnimationLog>();
        BoxDecoders d = defaultBoxDecoders();
        d.loadGif = [log](ByteView bytes, bool) {
            GifLoadResult result;
            result.animation = std::make_unique<FakeAnimation>(log, solidRgb(10, 10, 1, 1, 1), bytes);
            return result;
        };
        PictureBox box;
        box.setDecoders(d);
        box.setPicture(gifBytes);
        grabImage(box);
        // Same length as gifBytes, so the new bytes would fill the storage the worker's view
        // points at.
        const ByteBlock sameLength(gifBytes.size(), 'x');
        box.setPicture(sameLength);
        QCOMPARE(log->stops, 1);
        // The view still held gifBytes when stop ran, so the stop came before the bytes were
        // overwritten.
        QCOMPARE(log->bytesAtStop, gifBytes);
        QCOMPARE(box.getPicture(), sameLength);
    }

    // Each paint draws the frame handed over last; a frame the worker replaces shows
    // at the next paint, placed by its natural size.
    void paintDrawsTheLatestFrame() {
        auto log = std::make_shared<AnimationLog>();
        // Points at the animation the box owns; it stays valid while the box holds that animation.
        FakeAnimation* fake = nullptr;
        BoxDecoders d = defaultBoxDecoders();
        d.loadGif = [log, &fake](ByteView, bool) {
            GifLoadResult result;
            auto animation = std::make_unique<FakeAnimation>(log, solidRgb(40, 40, 200, 0, 0));
            fake = animation.get();
            result.animation = std::move(animation);
            return result;
        };
        PictureBox box;
        box.setDecoders(d);
        box.setPicture(gifBytes);
        grabImage(box); // starts it
        CHECK_REGION(grabImage(box), QRect(16, 8, 40, 40), QColor(200, 0, 0), 0);
        // A 100 x 100 frame replaces the first; the next paint fits it to 54 x 54 at (9, 1) by its
        // own size.
        fake->handOver(solidRgb(100, 100, 0, 0, 200));
        const QImage shot = grabImage(box);
        CHECK_REGION(shot, QRect(9, 1, 54, 54), QColor(0, 0, 200), 1);
        for (const QRect& band : around(QRect(9, 1, 54, 54)))
            CHECK_REGION(shot, band, QColor(Qt::white), 0);
        QCOMPARE(grabImage(box), shot);
        // Four grabs but three requests: the first paint, which starts the animation, asks for no
        // frame.
        QCOMPARE(log->frameRequests, 3);
    }

    void animationStopsWhenBoxIsDestroyed() {
        auto log = std::make_shared<AnimationLog>();
        {
            BoxDecoders d = defaultBoxDecoders();
            d.loadGif = [log](ByteView, bool) {
                GifLoadResult result;
                result.animation = std::make_unique<FakeAnimation>(log, solidRgb(10, 10, 1, 1, 1));
                return result;
            };
            PictureBox box;
            box.setDecoders(d);
            box.setPicture(gifBytes);
            grabImage(box);
            log->frameReady();  // a repaint request still queued when the box goes
        }
        // Leaving the scope destroyed the box, which must have stopped the animation before
        // destroying it.
        QVERIFY(log->destroyed);
        QVERIFY(log->stoppedBeforeDestroyed);
        QCoreApplication::processEvents();  // the queued repaint must not reach the dead box
    }
};

int main(int argc, char** argv) {
    // Offscreen unless the environment names a platform, so grabs work without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PictureBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PictureBoxTest.moc"
