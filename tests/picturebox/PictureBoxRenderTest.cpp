// Real picture files of each format, made by the fixture writers, set into a real
// PictureBox and grabbed: the picture's colour where it is placed, the background
// around it, the frame line at the edge.
#include "GrabChecks.h"
#include "desk/qt/PictureBox.h"
#include "tests/fixtures/PictureWriters.h"

#include <QApplication>
#include <QTest>

namespace {

// The one colour every solid row is written in; only the JPEG rows, being lossy, compare against
// it with a tolerance.
constexpr std::uint8_t red = 200, green = 60, blue = 30;

// Wraps an image as one icon entry; with transparentRight it adds one alpha byte per pixel, row by
// row, 255 for the left half and 0 for the right, so a 40-wide entry is opaque in columns 0 to 19
// only.
IconImage iconEntry(const RgbImage& image, bool transparentRight = false) {
    IconImage entry;
    entry.image = image;
    if (transparentRight)
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                entry.alpha.push_back(x < image.width / 2 ? 255 : 0);
    return entry;
}

// Test rows carry QByteArray; this copies the block's bytes into one, and asBlock copies them
// back, so the box is given the writer's exact bytes.
QByteArray asBytes(const ByteBlock& block) {
    return QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size()));
}

ByteBlock asBlock(const QByteArray& bytes) { return ByteBlock(bytes.begin(), bytes.end()); }

}  // namespace

class PictureBoxRenderTest : public QObject {
    Q_OBJECT
private slots:
    // A 40 x 40 solid picture lands at (15, 7) of the client area, (16, 8) of the widget.
    void solidPictureOfEachFormat_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<bool>("transparentRight");
        const RgbImage solid = solidImage(40, 40, red, green, blue);
        const QColor c(red, green, blue);
        // JPEG may shift each channel a little, so these rows allow 8; every other format must
        // match exactly.
        QTest::newRow("jpeg") << asBytes(writeJpeg(solid, 95, false)) << c << 8 << false;
        QTest::newRow("grey jpeg") << asBytes(writeJpeg(solidImage(40, 40, 90, 90, 90), 95, true))
                                   << QColor(90, 90, 90) << 8 << false;
        for (int bits : {1, 4, 8, 24, 32})
            QTest::addRow("bmp %d bits", bits) << asBytes(writeBmp(solid, bits, false)) << c << 0 << false;
        QTest::newRow("bmp top-down") << asBytes(writeBmp(solid, 24, true)) << c << 0 << false;
        QTest::newRow("ico") << asBytes(writeIco({iconEntry(solid)})) << c << 0 << false;
        QTest::newRow("ico half transparent") << asBytes(writeIco({iconEntry(solid, true)})) << c << 0 << true;
        // The two numbers after the entries go to writeCur; the placement checked is the same as
        // for the plain ico row.
        QTest::newRow("cur") << asBytes(writeCur({iconEntry(solid)}, 3, 4)) << c << 0 << false;
        QTest::newRow("pcx 8 bits") << asBytes(writePcx8(solid)) << c << 0 << false;
        QTest::newRow("pcx mono") << asBytes(writePcxMono(solidImage(40, 40, 0, 0, 0)))
                                  << QColor(Qt::black) << 0 << false;
    }
    void solidPictureOfEachFormat() {
        QFETCH(QByteArray, bytes);
        QFETCH(QColor, colour);
        QFETCH(int, tolerance);
        QFETCH(bool, transparentRight);
        PictureBox box;
        box.setPicture(asBlock(bytes));
        QVERIFY(box.showsPicture());
        QCOMPARE(box.getPicture(), asBlock(bytes));
        const QImage shot = grabImage(box);
        const QRect picture(16, 8, 40, 40);
        // The transparent columns show the box's white background: widget columns 36 to 55 are
        // picture columns 20 to 39.
        if (transparentRight) {
            CHECK_REGION(shot, QRect(16, 8, 20, 40), colour, tolerance);
            CHECK_REGION(shot, QRect(36, 8, 20, 40), QColor(Qt::white), 0);
        } else {
            CHECK_REGION(shot, picture, colour, tolerance);
        }
        // The client area outside the picture must stay background white, so a picture drawn too
        // large or shifted fails here.
        for (const QRect& band : around(picture))
            CHECK_REGION(shot, band, QColor(Qt::white), 0);
        CHECK_FRAME(shot, QColor(Qt::black));
    }

    // Entries 16, 32 and 48 pixels wide, each its own colour: with colour-count bytes
    // of 16 the 32-pixel entry is shown, with 0 the last one.
    void iconEntryChoiceAndPlacement_data() {
        QTest::addColumn<int>("colourCount");
        QTest::addColumn<QRect>("placed");  // widget coordinates
        QTest::addColumn<QColor>("colour");
        // Centred in the 70 x 54 client, (70 - 32) / 2 = 19 and (54 - 32) / 2 = 11, plus the
        // one-pixel frame, give (20, 12); the 48-pixel entry likewise lands at (12, 4).
        QTest::newRow("16 colours: the 32 x 32 entry") << 16 << QRect(20, 12, 32, 32) << QColor(0, 0, 255);
        QTest::newRow("256 colours: the last entry") << 0 << QRect(12, 4, 48, 48) << QColor(0, 255, 0);
    }
    void iconEntryChoiceAndPlacement() {
        QFETCH(int, colourCount);
        QFETCH(QRect, placed);
        QFETCH(QColor, colour);
        std::vector<IconImage> entries{iconEntry(solidImage(16, 16, 255, 0, 0)),
                                       iconEntry(solidImage(32, 32, 0, 0, 255)),
                                       iconEntry(solidImage(48, 48, 0, 255, 0))};
        // Every entry gets the same colour-count byte, so that byte alone decides which entry the
        // box picks.
        for (IconImage& entry : entries) entry.colourCount = static_cast<std::uint8_t>(colourCount);
        PictureBox box;
        box.setPicture(writeIco(entries));
        const QImage shot = grabImage(box);
        CHECK_REGION(shot, placed, colour, 0);
        for (const QRect& band : around(placed))
            CHECK_REGION(shot, band, QColor(Qt::white), 0);
    }

    // A picture too large for the box is scaled into it with its proportions.
    void largeBmpIsFitted() {
        PictureBox box;
        box.setPicture(writeBmp(solidImage(120, 30, red, green, blue), 24, false));
        const QImage shot = grabImage(box);
        // 120 x 30 fitted to the 70-pixel width is 70 x 17 (30 * 70 / 120 = 17.5); (54 - 17) / 2 =
        // 18 plus the frame puts its top at y 19.
        const QRect placed(1, 19, 70, 17);
        // Scaling may blend the colour slightly, so 2 per channel is allowed.
        CHECK_REGION(shot, placed, QColor(red, green, blue), 2);
        for (const QRect& band : around(placed))
            CHECK_REGION(shot, band, QColor(Qt::white), 0);
    }
};

int main(int argc, char** argv) {
    // With no platform named, the offscreen one lets widgets paint and be grabbed without a
    // display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PictureBoxRenderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PictureBoxRenderTest.moc"
