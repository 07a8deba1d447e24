// The PictureBox widget with each format's largest picture, in a child process whose
// address space is capped: at 2 GiB (the shipped 32-bit Windows program's) the box
// shows it; with no room for its pixels the box keeps the bytes, shows its background,
// and shows the next picture it is given.
#include "GrabChecks.h"
#include "bytes/CheckedSize.h"
#include "desk/qt/PictureBox.h"
#include "tests/fixtures/LargestPictures.h"
#include "tests/fixtures/MemoryChild.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

using namespace memorychild;

namespace {

const QRect client(1, 1, 70, 54);

const std::vector<LargestPicture>& pictures() {
    static const std::vector<LargestPicture> made = largestPictures();
    return made;
}

bool centreIsBackground(PictureBox& box) {
    return grabImage(box).pixelColor(client.center()) == QColor(Qt::white);
}

// The box's first paint starts an animation's worker; its first frame repaints it.
bool showsSomethingSoon(PictureBox& box) {
    for (;;) {
        if (!centreIsBackground(box)) return true;
        if (!box.showsPicture()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

ByteBlock smallBmp() {
    ByteBlock bmp{'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
    bmp.resize(54, 0);
    for (int i = 0; i < 2; ++i) bmp.insert(bmp.end(), {0, 0, 0xFF, 0, 0, 0xFF, 0, 0}); // red, padded
    return bmp;
}

} // namespace

class PictureBoxMemoryTest : public QObject {
    Q_OBJECT
private slots:
    void largestPicturesShowWithin2GiB() {
        for (const LargestPicture& p : pictures()) {
            const ChildEnd end = inChild([&p] {
                PictureBox box;
                if (!capAddressSpace(std::uint64_t{2} << 30)) return std::string("no cap");
                box.setPicture(p.bytes);
                if (!box.showsPicture() || !showsSomethingSoon(box)) return std::string("not shown");
                return std::string("shown");
            });
            QVERIFY2(end.exited && end.text == "shown", (p.name + ": " + end.describe()).c_str());
        }
    }

    void largestPicturesWithNoRoomShowTheBackgroundAndTheBoxGoesOn() {
        if (!addressSpaceCapHolds()) QSKIP("no address-space cap holds here");
        for (const LargestPicture& p : pictures()) {
            // Blocks the test's own heap has freed may hold a smaller picture's pixels
            // without new address space: only the pictures at the limit are sure to fail.
            if (p.pixelBytes < maxDecodedBytes / 2) continue;
            const ChildEnd end = inChild([&p] {
                PictureBox box;
                if (!capAddressSpace(addressSpaceBytes() + p.pixelBytes / 2)) return std::string("no cap");
                box.setPicture(p.bytes);
                if (box.pictureFormat() != p.format) return std::string("format not kept");
                if (box.getPicture() != p.bytes) return std::string("bytes not kept");
                if (box.showsPicture() || !centreIsBackground(box)) return std::string("not the background");
                box.setPicture(smallBmp());
                if (!box.showsPicture() || grabImage(box).pixelColor(client.center()) != QColor(Qt::red))
                    return std::string("the next picture not shown");
                return std::string("background");
            });
            QVERIFY2(end.exited && end.text == "background", (p.name + ": " + end.describe()).c_str());
        }
    }
};

QTEST_MAIN(PictureBoxMemoryTest)
#include "PictureBoxMemoryTest.moc"
