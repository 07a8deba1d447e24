// PNG pictures in a real PictureBox, grabbed: alpha composed over the box's background
// (the premultiplied colour rounded to nearest: 200 at alpha 200 is 157, not 156), a
// large PNG fitted, and a damaged PNG showing only the background with its bytes kept.
#include "GrabChecks.h"
#include "desk/qt/PictureBox.h"
#include "tests/fixtures/PngWriter.h"

#include <QApplication>
#include <QTest>

namespace {

// 40 x 40, in four bands of 10 columns: opaque (200, 60, 30); (200, 100, 50) at alpha
// 200; transparent; black at alpha 128.
ByteBlock bandedPng() {
    PngSpec spec;
    spec.width = 40;
    spec.height = 40;
    spec.colours = PngColours::RgbAlpha;
    spec.interlaced = true;
    const std::uint16_t bands[4][4] = {{200, 60, 30, 255}, {200, 100, 50, 200}, {9, 9, 9, 0}, {0, 0, 0, 128}};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) spec.samples.insert(spec.samples.end(), bands[x / 10], bands[x / 10] + 4);
    return writePngFile(spec);
}

// The four bands' places in the widget: the picture is at (15, 7) of the client area.
QRect band(int i) { return {16 + 10 * i, 8, 10, 40}; }

} // namespace

class PngBoxTest : public QObject {
    Q_OBJECT
private slots:
    // Over white: white * (255 - a) / 255 is exact, so each channel is the rounded
    // premultiplied colour plus 255 - a. Over black: the premultiplied colour itself.
    // Over another colour: transparent parts show it.
    void alphaIsComposedOverTheBackground_data() {
        QTest::addColumn<quint32>("background"); // 0x00BBGGRR
        QTest::addColumn<QColor>("translucent");
        QTest::addColumn<QColor>("transparent");
        QTest::addColumn<QColor>("halfBlack");
        QTest::newRow("white") << quint32{0xFFFFFF} << QColor(212, 133, 94) << QColor(Qt::white) << QColor(127, 127, 127);
        QTest::newRow("black") << quint32{0} << QColor(157, 78, 39) << QColor(Qt::black) << QColor(Qt::black);
        QTest::newRow("blue") << quint32{0xFF0000} << QColor(157, 78, 94) << QColor(0, 0, 255) << QColor(0, 0, 127);
    }
    void alphaIsComposedOverTheBackground() {
        QFETCH(quint32, background);
        QFETCH(QColor, translucent);
        QFETCH(QColor, transparent);
        QFETCH(QColor, halfBlack);
        PictureBox box;
        box.setBackgroundColour(background);
        const ByteBlock png = bandedPng();
        box.setPicture(png);
        QCOMPARE(box.pictureFormat(), PictureFormat::Png);
        QVERIFY(box.showsPicture());
        const QImage shot = grabImage(box);
        CHECK_REGION(shot, band(0), QColor(200, 60, 30), 0);
        CHECK_REGION(shot, band(1), translucent, 0);
        CHECK_REGION(shot, band(2), transparent, 0);
        CHECK_REGION(shot, band(3), halfBlack, 0);
        const QColor backgroundColour(int(background & 0xFF), int(background >> 8 & 0xFF), int(background >> 16));
        for (const QRect& r : around(QRect(16, 8, 40, 40)))
            CHECK_REGION(shot, r, backgroundColour, 0);
        CHECK_FRAME(shot, QColor(Qt::black));
    }

    // 100 x 100 is fitted at 54 x 54, at (8, 0) of the client area.
    void largePngIsFitted() {
        PngSpec spec;
        spec.width = 100;
        spec.height = 100;
        spec.colours = PngColours::Palette;
        spec.bitDepth = 1;
        spec.palette = {{10, 120, 230}, {0, 0, 0}};
        spec.samples.assign(100 * 100, 0);
        PictureBox box;
        box.setPicture(writePngFile(spec));
        const QImage shot = grabImage(box);
        const QRect placed(9, 1, 54, 54);
        CHECK_REGION(shot, placed, QColor(10, 120, 230), 0);
        for (const QRect& r : around(placed))
            CHECK_REGION(shot, r, QColor(Qt::white), 0);
    }

    // A wrong CRC on the image data: nothing but the background, the bytes kept as given.
    void damagedPngShowsTheBackgroundAndKeepsItsBytes() {
        ByteBlock png = bandedPng();
        png[pngChunkAt(png, "IEND") - 1] ^= 0x20; // the last IDAT's CRC
        PictureBox box;
        box.setPicture(png);
        QCOMPARE(box.pictureFormat(), PictureFormat::Png);
        QVERIFY(!box.showsPicture());
        QCOMPARE(box.getPicture(), png);
        CHECK_REGION(grabImage(box), clientArea(), QColor(Qt::white), 0);
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PngBoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PngBoxTest.moc"
