// The window icon made from an icon file: which images it takes for the small and the
// large icon, and that the pixels survive the way through the file unchanged.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ui/icon/IconArt.h"
#include "ui/icon/IconFileWriter.h"
#include "ui/icon/ProgramIcon.h"
#include "desk/qt/WindowIcon.h"

// Builds window icons from icon files and checks them with QtTest: which of an icon file's images
// the window icon keeps, judged by each entry's width and colour-count byte, that the program's
// own 16-pixel art reaches the screen with its pixels intact, and that a cut or empty file gives a
// null icon. iconFileOf draws the art at each size, writes it through writeIconFile and then
// patches the colour-count bytes. sortedSizes orders the resulting sizes so that comparisons do
// not depend on the order QIcon reports them in. The metatype declaration lets the colour-count
// vector serve as a data column.
Q_DECLARE_METATYPE(std::vector<std::uint8_t>)

namespace {

// An icon file of the given sizes (in file order) with the given colour-count bytes.
ByteBlock iconFileOf(const std::vector<int>& sizes, const std::vector<std::uint8_t>& colourCounts) {
  std::vector<IconImage> images;
  for (int size : sizes) images.push_back(drawIconArt(size));
  ByteBlock file = writeIconFile(images);
  // Patches byte 2 of the i-th 16-byte directory entry, which follows the 6-byte file header; for
  // i = 1 that is byte 6 + 16 + 2 = 24. Entries past the end of colourCounts keep the bytes
  // writeIconFile gave them.
  for (std::size_t i = 0; i < colourCounts.size(); ++i) file[6 + 16 * i + 2] = colourCounts[i];
  return file;
}

QList<QSize> sortedSizes(const QIcon& icon) {
  QList<QSize> sizes = icon.availableSizes();
  // Every size drawn here is square, so ordering by width alone gives a fixed order to compare
  // against.
  std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
  return sizes;
}

}  // namespace

class WindowIconTest : public QObject {
  Q_OBJECT

 private slots:
  void programIconTakesOnlyTheSixteenPixelImage() {
    QWidget window;
    applyWindowIcon(window);
    // Only the 16x16 image may survive, even though the program's icon file may hold more sizes.
    QCOMPARE(sortedSizes(window.windowIcon()), QList<QSize>{QSize(16, 16)});
  }

  void iconPixelsAreTheArtUnchanged() {
    // Converting to premultiplied ARGB puts the shown pixels in the same form as the qPremultiply
    // result they are compared with.
    const QImage shown = makeWindowIcon(programIconFile())
                             .pixmap(QSize(16, 16))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(shown.size(), QSize(16, 16));
    const IconImage art = drawIconArt(16);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Index of the first byte of pixel (x, y) in rows of 16 pixels at 4 bytes each; pixel (3,
        // 2) starts at (2 * 16 + 3) * 4 = 140.
        const std::size_t at = static_cast<std::size_t>(y * 16 + x) * 4;
        // The art is stored blue, green, red, alpha, so the bytes are reordered into qRgba's red,
        // green, blue, alpha and then premultiplied.
        const QRgb expected = qPremultiply(qRgba(art.bgra[at + 2], art.bgra[at + 1], art.bgra[at], art.bgra[at + 3]));
        const QRgb actual = shown.pixel(x, y);
        // Colour channels may differ by 1 to allow for rounding in premultiplication and format
        // conversion, but alpha must match exactly.
        const bool close = std::abs(qRed(actual) - qRed(expected)) <= 1 &&
                           std::abs(qGreen(actual) - qGreen(expected)) <= 1 &&
                           std::abs(qBlue(actual) - qBlue(expected)) <= 1 && qAlpha(actual) == qAlpha(expected);
        if (!close) {
          // Both values are printed as 8 hex digits, so each channel shows as two digits.
          QFAIL(qPrintable(QStringLiteral("pixel %1, %2 is %3, drawn as %4")
                               .arg(x)
                               .arg(y)
                               .arg(actual, 8, 16, QLatin1Char('0'))
                               .arg(expected, 8, 16, QLatin1Char('0'))));
        }
      }
    }
  }

  void picksBySizeAndColourCount_data() {
    QTest::addColumn<std::vector<std::uint8_t>>("colourCounts");
    QTest::addColumn<QList<QSize>>("expected");
    // Entries 16, 32, 48 in that order; the small icon wants width 16, the large one 32.
    QTest::newRow("32-bit entries: both take the last image")
        << std::vector<std::uint8_t>{0, 0, 0} << QList<QSize>{QSize(48, 48)};
    // A colour count of 16 on the 32-wide entry makes it the large icon, while the small icon
    // still ends up with the 48 image.
    QTest::newRow("the 32-wide entry with 16 colours is the large icon")
        << std::vector<std::uint8_t>{0, 16, 0} << QList<QSize>{QSize(32, 32), QSize(48, 48)};
    QTest::newRow("both wanted widths with 16 colours")
        << std::vector<std::uint8_t>{16, 16, 0} << QList<QSize>{QSize(16, 16), QSize(32, 32)};
    // A count of 15 on both wanted widths leaves the same result as all-zero counts.
    QTest::newRow("15 colours is not enough")
        << std::vector<std::uint8_t>{15, 15, 0} << QList<QSize>{QSize(48, 48)};
  }

  void picksBySizeAndColourCount() {
    QFETCH(std::vector<std::uint8_t>, colourCounts);
    QFETCH(QList<QSize>, expected);
    // Every row uses the same file of 16, 32 and 48 in that order; only the colour-count bytes
    // change.
    QCOMPARE(sortedSizes(makeWindowIcon(iconFileOf({16, 32, 48}, colourCounts))), expected);
  }

  void damagedFileGivesNoIcon() {
    ByteBlock file = iconFileOf({16}, {0});
    // Halving the file cuts into the image data that its directory entry still points at.
    file.resize(file.size() / 2);
    QVERIFY(makeWindowIcon(file).isNull());
    // An empty view must also give a null icon rather than fail.
    QVERIFY(makeWindowIcon(ByteView{}).isNull());
  }
};

int main(int argc, char** argv) {
  // Without a display the test uses the offscreen platform, but a platform already chosen in the
  // environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  WindowIconTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "WindowIconTest.moc"
