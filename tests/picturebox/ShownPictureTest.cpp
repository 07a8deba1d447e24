// What a picture box keeps of a decoded picture: its natural size always; its pixels at
// that size up to a limit, reduced beyond it, with the top-left part kept as it is.
#include "picture/animation/ReadyPicture.h"
#include "desk/qt/ShownPicture.h"

#include <QGuiApplication>
#include <QTest>

namespace {

DecodedPicture blankPicture(PixelForm form, int w, int h) {
    DecodedPicture p;
    p.format = PictureFormat::Bmp;
    p.form = form;
    p.width = w;
    p.height = h;
    const std::size_t bytes = storedRowBytes(p, w) * std::size_t(h);
    if (form == PixelForm::Icon)
        p.argb.resize(bytes / 4);
    else
        p.pixels.resize(bytes, 0);
    return p;
}

} // namespace

class ShownPictureTest : public QObject {
    Q_OBJECT
private slots:
    void sizes_data() {
        QTest::addColumn<int>("form");
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("corner"); // empty: none kept
        const auto rgb = int(PixelForm::Rgb24), palette = int(PixelForm::Palette8);
        const auto mono = int(PixelForm::Mono1), icon = int(PixelForm::Icon);
        QTest::newRow("at the limit") << rgb << QSize(1024, 1024) << QSize(1024, 1024) << QSize();
        QTest::newRow("long and thin")
            << palette << QSize(60000, 17) << QSize(60000, 17) << QSize();
        QTest::newRow("one column over")
            << rgb << QSize(1025, 1024) << QSize(513, 512) << QSize(1024, 1024);
        // 16384 x 1024: a factor of 3 leaves 5462 x 342, over the limit; 4 gives 4096 x 256.
        QTest::newRow("mono, factor 4")
            << mono << QSize(16384, 1024) << QSize(4096, 256) << QSize(1024, 1024);
        QTest::newRow("icon, odd edges")
            << icon << QSize(2049, 1001) << QSize(1025, 501) << QSize(1024, 1001);
        QTest::newRow("tall") << palette << QSize(3, 500000) << QSize(2, 250000) << QSize(3, 1024);
    }
    void sizes() {
        QFETCH(int, form);
        QFETCH(QSize, natural);
        QFETCH(QSize, image);
        QFETCH(QSize, corner);
        const ShownPicture shown =
            toShownPicture(blankPicture(PixelForm(form), natural.width(), natural.height()));
        QCOMPARE(shown.natural, natural);
        QCOMPARE(shown.image.size(), image);
        QCOMPARE(shown.corner.size(), corner.isEmpty() ? QSize(0, 0) : corner);
    }

    // Each reduced pixel is the mean of its block, alpha included and premultiplied:
    // white pixels alternating with transparent ones come out as half-covered white.
    void reducedPixelsAreBlockMeans() {
        DecodedPicture p = blankPicture(PixelForm::Icon, 1026, 1024);
        for (std::size_t i = 0; i < p.argb.size(); ++i)
            p.argb[i] = i % 2 ? 0x00000000u : 0xFFFFFFFFu;
        const ShownPicture shown = toShownPicture(p);
        QCOMPARE(shown.image.size(), QSize(513, 512));
        QCOMPARE(shown.image.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown.image.pixel(0, 0), 0x80808080u);
        QCOMPARE(shown.image.pixel(512, 511), 0x80808080u);
        QCOMPARE(shown.corner.pixel(0, 0), 0xFFFFFFFFu);
        QCOMPARE(shown.corner.pixel(1, 0), 0x00000000u);
    }

    // Icon pixels come out premultiplied exactly as Qt premultiplies them.
    void iconPixelsArePremultipliedAsQtDoes() {
        DecodedPicture p = blankPicture(PixelForm::Icon, 256, 4);
        const std::uint32_t colours[4] = {0xFFFFFF, 0xFF8040, 0x01FE7F, 0x000000};
        for (std::size_t y = 0; y < 4; ++y)
            for (std::uint32_t a = 0; a < 256; ++a)
                p.argb[y * 256 + a] = (a << 24) | colours[y];
        const ReadyPicture ready = makeReadyPicture(p);
        QCOMPARE(ready.image.argb.size(), p.argb.size());
        for (std::size_t i = 0; i < p.argb.size(); ++i)
            QCOMPARE(ready.image.argb[i], qPremultiply(p.argb[i]));
    }

    // The box's images are the ready pixels themselves, not a converted copy, and they
    // keep the ready picture alive after everyone else has let go of it.
    void shownImagesShareTheReadyPixels() {
        DecodedPicture p = blankPicture(PixelForm::Rgb24, 2048, 1030);
        p.pixels[0] = 0xAB;
        auto ready = std::make_shared<const ReadyPicture>(makeReadyPicture(p));
        const std::weak_ptr<const ReadyPicture> watch = ready;
        const auto* imageBits = reinterpret_cast<const uchar*>(ready->image.argb.data());
        const auto* cornerBits = reinterpret_cast<const uchar*>(ready->corner.argb.data());
        ShownPicture shown = showReady(std::move(ready));
        QCOMPARE(shown.image.constBits(), imageBits);
        QCOMPARE(shown.corner.constBits(), cornerBits);
        QVERIFY(!watch.expired());
        QCOMPARE(shown.corner.pixel(0, 0), 0xFFAB0000u);
        const QImage kept = shown.corner;
        shown = ShownPicture();
        QVERIFY(!watch.expired());
        QCOMPARE(kept.pixel(0, 0), 0xFFAB0000u);
    }

    void mismatchedBuffersShowNothing() {
        DecodedPicture p = blankPicture(PixelForm::Rgb24, 2048, 2048);
        p.pixels.pop_back();
        QVERIFY(toShownPicture(p).image.isNull());
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ShownPictureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ShownPictureTest.moc"
