// At a device pixel ratio of 2 (run with QT_SCALE_FACTOR=2) the window keeps its layout
// in its own units, and a picture reduced to fit its box is drawn from its own pixels at
// the device's resolution, not as the reduced picture blown up afterwards.
#include "tests/fixtures/PictureWriters.h"
#include "tests/window/QtTestMain.h"
#include "desk/qt/MainWindow.h"

#include <cmath>

namespace {

// 140 x 140 fine diagonal stripes (a period of 5 pixels): reduced to 54 x 54 they blur
// into grey, at 108 x 108 device pixels they still show.
RgbImage stripes() {
    RgbImage image = solidImage(140, 140, 255, 255, 255);
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 140; ++x) {
            const auto value = static_cast<std::uint8_t>((x + y) % 5 < 2 ? 20 : 235);
            const std::size_t at =
                (static_cast<std::size_t>(y) * 140 + static_cast<std::size_t>(x)) * 3;
            image.rgb[at] = value;
            image.rgb[at + 1] = value;
            image.rgb[at + 2] = value;
        }
    return image;
}

QImage asQImage(const RgbImage& image) {
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::size_t at =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                 static_cast<std::size_t>(x)) *
                3;
            out.setPixel(x, y, qRgb(image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]));
        }
    return out;
}

// Mean absolute difference of the grey levels of two pictures of one size.
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    return sum / (a.width() * a.height());
}

} // namespace

class ScaledDrawingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(qFuzzyCompare(qApp->devicePixelRatio(), 2.0), "run with QT_SCALE_FACTOR=2");
    }

    void theWindowKeepsItsLayout() {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), MainWindow::clientSize);
        QCOMPARE(window.avatarPicture.mapTo(&window, QPoint(0, 0)), QPoint(31, 90));
        QCOMPARE(window.groupIconPicture.mapTo(&window, QPoint(0, 0)), QPoint(127, 90));
        QCOMPARE(window.avatarPicture.size(), QSize(72, 56));
        QCOMPARE(window.grab().size(), MainWindow::clientSize * 2);
    }

    void aReducedPictureUsesTheDevicePixels() {
        PictureBox box;
        box.setGeometry(0, 0, 72, 56);
        const RgbImage source = stripes();
        box.setPicture(writeBmp(source, 24, false));
        const QImage grabbed = box.grab().toImage();
        QCOMPARE(grabbed.size(), QSize(144, 112));
        // Fitted: 54 x 54 at 9, 1 inside the one-pixel border; 108 x 108 device pixels at 18, 2.
        const QImage drawn = grabbed.copy(18, 2, 108, 108).convertToFormat(QImage::Format_RGB32);
        const QImage original = asQImage(source);
        const QImage direct =
            original.scaled(108, 108, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage blownUp =
            original.scaled(54, 54, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .scaled(108, 108, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double toDirect = meanDifference(drawn, direct);
        const double toBlownUp = meanDifference(drawn, blownUp);
        QVERIFY2(toDirect < 3.0 && toDirect * 4 < toBlownUp,
                 qPrintable(
                     QStringLiteral("difference to the direct reduction %1, to the blown-up one %2")
                         .arg(toDirect)
                         .arg(toBlownUp)));
    }
};

TAVIMOR_QTEST_MAIN(ScaledDrawingTest)
#include "ScaledDrawingTest.moc"
