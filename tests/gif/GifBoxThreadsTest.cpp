// The GIF player's worker against a real picture box (offscreen Qt), many times over:
// an animation replaced by a JPEG, and a box destroyed while it animates. Built under
// ThreadSanitizer by the test command: no race, no deadlock, no worker left behind
// (the player counts its workers that were started and not yet joined).
#include "desk/qt/PictureBox.h"
#include "picture/animation/GifPlayer.h"
#include "tests/gif/CountedAnimation.h"
#include "tests/fixtures/PictureWriters.h"
#include "tests/gif/GifChecks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

ByteBlock animatedGif() {
    std::vector<GifFrameSpec> frames;
    for (int i = 0; i < 4; ++i) {
        GifFrameSpec f =
            frameOf(100, 100, [i](int x, int y) { return (x / 10 + y / 10 + i) % 16; });
        f.delay = 1;
        f.disposal = i % 2 == 0 ? 2 : 0;
        frames.push_back(f);
    }
    return writeGif(gifOf(100, 100, frames));
}

// Lets the box's events run until done() holds; false after a minute without.
template <typename Done> bool processEventsUntil(Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class GifBoxThreads : public testing::Test {
protected:
    std::atomic<int> frames{0};
    const ByteBlock gif = animatedGif();
    const ByteBlock jpeg = writeJpeg(patternImage(40, 30), 80, false);

    // A shown box playing the animation, its frames counted.
    std::unique_ptr<PictureBox> animatingBox() {
        auto box = std::make_unique<PictureBox>();
        BoxDecoders decoders = defaultBoxDecoders();
        decoders.loadGif = [this, real = decoders.loadGif](ByteView bytes, bool animate) {
            GifLoadResult result = real(bytes, animate);
            if (result.animation)
                result.animation =
                    std::make_unique<CountedAnimation>(std::move(result.animation), frames);
            return result;
        };
        box->setDecoders(decoders);
        box->show();
        frames = 0;
        box->setPicture(gif);
        return box;
    }
};

} // namespace

// The player's own workers are counted (not the process's threads: the toolkit starts
// threads of its own whenever it likes).
TEST_F(GifBoxThreads, ReplacingByAJpegStopsTheWorkerFirst) {
    ASSERT_EQ(GifPlayer::workersRunning(), 0);
    for (int round = 0; round < 25; ++round) {
        auto box = animatingBox();
        ASSERT_TRUE(processEventsUntil([&] { return frames >= 3; }));
        EXPECT_EQ(GifPlayer::workersRunning(), 1);
        box->setPicture(jpeg);
        EXPECT_EQ(GifPlayer::workersRunning(), 0); // the worker was joined
        EXPECT_EQ(box->pictureFormat(), PictureFormat::Jpeg);
        EXPECT_TRUE(box->showsPicture());
        const int shown = frames;
        QCoreApplication::processEvents(); // repaints queued by the gone worker
        EXPECT_EQ(frames, shown);
    }
}

TEST_F(GifBoxThreads, DestroyingAnAnimatingBoxStopsItsWorker) {
    ASSERT_EQ(GifPlayer::workersRunning(), 0);
    for (int round = 0; round < 25; ++round) {
        auto box = animatingBox();
        ASSERT_TRUE(processEventsUntil([&] { return frames >= 1 + round % 3; }));
        EXPECT_EQ(GifPlayer::workersRunning(), 1);
        box.reset();
        EXPECT_EQ(GifPlayer::workersRunning(), 0);
        QCoreApplication::processEvents(); // repaints queued for the gone box are dropped
    }
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
