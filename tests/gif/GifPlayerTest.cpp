// The player's worker on a stand-in clock: frames presented at the noted time plus
// each image's delay, waits cut into steps of at most 10 ms, a stop noticed within one
// step, and loading GIF bytes as a still picture or a player.
#include "picture/animation/GifPlayer.h"
#include "picture/animation/LoadGif.h"
#include "tests/gif/GifChecks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;
using TimePoint = AnimationClock::TimePoint;

// Time moves when the worker waits (each wait ends exactly at its deadline) and where a
// test moves it, as while a frame is handed over.
// onWait runs on the worker's thread after every wait; the test reads what was
// recorded only after stop() has joined the worker.
class StandInClock final : public AnimationClock {
public:
    TimePoint now() override { return time; }
    void waitUntil(TimePoint until) override {
        waits.emplace_back(time, until);
        if (!interrupted)
            time = std::max(time, until);
        if (onWait)
            onWait(time);
    }
    void interrupt() override { interrupted = true; }

    TimePoint time{};
    std::atomic<bool> interrupted{false}; // a stop may come from the test's thread
    std::vector<std::pair<TimePoint, TimePoint>> waits;
    std::function<void(TimePoint)> onWait;
};

std::chrono::milliseconds sinceStart(TimePoint t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch());
}

struct Played {
    std::vector<std::chrono::milliseconds> presented; // stand-in time of each frame
    std::vector<std::pair<TimePoint, TimePoint>> waits;
};

// Plays gif on a stand-in clock until `until` says stop (asked after each wait, on the
// worker's thread), then waits for that moment before joining the worker. Each step
// takes `drawing` of stand-in time: the clock moves on as the frame is handed over.
Played playUntil(const ByteBlock& gif, const std::function<bool(TimePoint, int frames)>& until,
                 std::chrono::milliseconds drawing = 0ms) {
    auto clock = std::make_unique<StandInClock>();
    StandInClock& c = *clock;
    auto player = GifPlayer::open(gif, std::move(clock));
    EXPECT_TRUE(player);
    Played played;
    std::promise<void> stopped;
    bool asked = false;
    c.onWait = [&](TimePoint t) {
        if (asked || !until(t, static_cast<int>(played.presented.size())))
            return;
        asked = true;
        player->requestStop();
        stopped.set_value();
    };
    player->start(
        [&] {
            played.presented.push_back(sinceStart(c.time));
            c.time += drawing;
        },
        {});
    stopped.get_future().wait();
    player->stop();
    played.waits = c.waits;
    return played;
}

GifFrameSpec withDelay(GifFrameSpec frame, int delay) {
    frame.delay = delay;
    return frame;
}

struct PacingCase {
    std::string name;
    std::chrono::milliseconds drawing; // stand-in time each step takes
    std::vector<std::chrono::milliseconds> presented;
};

class GifPlayerPacing : public testing::TestWithParam<PacingCase> {};

// Delays 0 (50 ms), 1 (10 ms) and 7 (70 ms), looping. Each delay runs from the time
// noted before the image was drawn; an image that took longer to draw than its delay
// is followed at once.
TEST_P(GifPlayerPacing, PresentsEachImageTheLastOnesDelayAfterItsDrawingBeganAndLoops) {
    const ByteBlock gif =
        writeGif(gifOf(2, 2, {withDelay(solidFrame(2, 2, 1), 0), withDelay(solidFrame(2, 2, 2), 1),
                              withDelay(solidFrame(2, 2, 3), 7)}));
    const Played played =
        playUntil(gif, [](TimePoint, int frames) { return frames == 6; }, GetParam().drawing);
    EXPECT_EQ(played.presented, GetParam().presented);
    for (const auto& [from, to] : played.waits) {
        EXPECT_GT(to, from);
        EXPECT_LE(to - from, GifPlayer::stopCheck);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, GifPlayerPacing,
    testing::Values(PacingCase{"instantDrawing", 0ms, {0ms, 50ms, 60ms, 130ms, 180ms, 190ms}},
                    PacingCase{"drawingWithinTheDelays", 4ms, {0ms, 50ms, 60ms, 130ms, 180ms, 190ms}},
                    PacingCase{"drawingPastATenMillisecondDelay", 12ms,
                               {0ms, 50ms, 62ms, 132ms, 182ms, 194ms}}),
    CaseName());

TEST(GifPlayer, NoticesAStopWithinOneWaitingStep) {
    const ByteBlock gif = writeGif(
        gifOf(2, 2, {withDelay(solidFrame(2, 2, 1), 100), withDelay(solidFrame(2, 2, 2), 100)}));
    const Played played = playUntil(gif, [](TimePoint t, int) { return t >= TimePoint(330ms); });
    EXPECT_EQ(played.presented, std::vector<std::chrono::milliseconds>{0ms});
    ASSERT_FALSE(played.waits.empty());
    EXPECT_EQ(played.waits.back().second, TimePoint(330ms));
    EXPECT_EQ(played.waits.size(), 33u);
}

TEST(GifPlayer, HandsOverTheCanvasAsAFrameReadyToDraw) {
    GifFrameSpec second = solidFrame(1, 1, 2);
    second.left = 1;
    auto player = GifPlayer::open(writeGif(gifOf(3, 1, {solidFrame(1, 1, 1), second})),
                                  std::make_unique<StandInClock>());
    ASSERT_TRUE(player);
    EXPECT_EQ(player->currentFrame(), nullptr);
    ASSERT_EQ(player->step(), 50ms);
    ASSERT_EQ(player->step(), 50ms);
    const auto frame = player->currentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->naturalWidth, 3);
    EXPECT_EQ(frame->naturalHeight, 1);
    const std::vector<std::uint32_t> expected = {0xFF000000u | ramp(1), 0xFF000000u | ramp(2),
                                                 0xFFFFFFFFu};
    EXPECT_EQ(frame->image.argb, expected);
}

TEST(GifPlayer, NoFurtherImagesEndTheStepsAndKeepTheLastFrame) {
    ByteBlock gif = writeGif(gifOf(2, 2, {solidFrame(2, 2, 1), solidFrame(2, 2, 2)}));
    gif.back() = 0x99; // the stream breaks after two images
    auto player = GifPlayer::open(gif, std::make_unique<StandInClock>());
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->step());
    ASSERT_TRUE(player->step());
    const auto last = player->currentFrame();
    EXPECT_FALSE(player->step());
    EXPECT_EQ(player->currentFrame(), last);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->image.argb[0], 0xFF000000u | ramp(2));
}

// What the worker takes on its own thread (a device context, say) it must give back
// there: its end is told on its own thread, once, whether a stop ends it or the images
// run out, and before stop() returns.
TEST(GifPlayer, TellsItsEndOnItsOwnThreadOnceHoweverItEnds) {
    ByteBlock broken = writeGif(gifOf(2, 2, {solidFrame(2, 2, 1), solidFrame(2, 2, 2)}));
    broken.back() = 0x99; // the stream breaks after two images: the worker ends by itself
    const struct {
        const char* how;
        ByteBlock gif;
        bool stopAfterFirstFrame;
    } cases[] = {
        {"stopped", writeGif(gifOf(2, 2, {solidFrame(2, 2, 1), solidFrame(2, 2, 2)})), true},
        {"images ran out", broken, false},
    };
    for (const auto& c : cases) {
        auto player = GifPlayer::open(c.gif, std::make_unique<StandInClock>());
        ASSERT_TRUE(player) << c.how;
        std::thread::id drew, ended;
        std::atomic<int> endings{0};
        std::promise<void> firstFrame, end;
        bool told = false;
        player->start(
            [&] {
                drew = std::this_thread::get_id();
                if (!std::exchange(told, true)) firstFrame.set_value();
            },
            [&] {
                ended = std::this_thread::get_id();
                if (++endings == 1) end.set_value();
            });
        firstFrame.get_future().wait();
        if (c.stopAfterFirstFrame)
            player->stop();
        else
            end.get_future().wait();
        EXPECT_EQ(endings, 1) << c.how;
        player->stop();
        EXPECT_EQ(endings, 1) << c.how;
        EXPECT_EQ(ended, drew) << c.how;
        EXPECT_NE(ended, std::this_thread::get_id()) << c.how;
    }
}

TEST(GifPlayer, StopWithoutStartAndTwiceIsHarmless) {
    auto player = GifPlayer::open(writeGif(gifOf(1, 1, {solidFrame(1, 1, 1), solidFrame(1, 1, 2)})),
                                  std::make_unique<StandInClock>());
    ASSERT_TRUE(player);
    player->stop();
    player->stop();
    player->start([] { FAIL() << "a stopped player never starts"; }, {});
    EXPECT_EQ(GifPlayer::workersRunning(), 0);
    player->stop();
}

TEST(GifPlayer, CountsItsWorkerFromStartUntilAStopHasJoinedIt) {
    auto clock = std::make_unique<StandInClock>();
    StandInClock& c = *clock;
    auto player =
        GifPlayer::open(writeGif(gifOf(1, 1, {solidFrame(1, 1, 1), solidFrame(1, 1, 2)})), std::move(clock));
    ASSERT_TRUE(player);
    std::promise<void> waiting;
    bool told = false;
    c.onWait = [&](TimePoint) {
        if (!std::exchange(told, true))
            waiting.set_value();
    };
    EXPECT_EQ(GifPlayer::workersRunning(), 0);
    player->start([] {}, {});
    waiting.get_future().wait();
    EXPECT_EQ(GifPlayer::workersRunning(), 1);
    player->requestStop();
    EXPECT_EQ(GifPlayer::workersRunning(), 1); // asked, not yet joined
    player->stop();
    EXPECT_EQ(GifPlayer::workersRunning(), 0);
    player.reset();
    EXPECT_EQ(GifPlayer::workersRunning(), 0);
}

TEST(LoadGif, OneImageIsStillAndSeveralPlay) {
    const GifLoadResult still = loadGif(writeGif(gifOf(2, 2, {solidFrame(2, 2, 1)})), true);
    EXPECT_TRUE(still.still);
    EXPECT_FALSE(still.animation);
    const ByteBlock two = writeGif(gifOf(2, 2, {solidFrame(2, 2, 1), solidFrame(2, 2, 2)}));
    const GifLoadResult animated = loadGif(two, true);
    EXPECT_FALSE(animated.still);
    EXPECT_TRUE(animated.animation);
    const GifLoadResult notAnimating = loadGif(two, false);
    EXPECT_TRUE(notAnimating.still);
    EXPECT_FALSE(notAnimating.animation);
    const GifLoadResult nothing = loadGif(ByteBlock(two.begin(), two.begin() + 20), true);
    EXPECT_FALSE(nothing.still);
    EXPECT_FALSE(nothing.animation);
}

TEST(LoadGif, RefusesToAnimateAScreenTooLargeToHold) {
    ByteBlock gif = writeGif(gifOf(1, 1, {solidFrame(1, 1, 1), solidFrame(1, 1, 2)}));
    gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;
    const GifLoadResult result = loadGif(gif, true);
    EXPECT_FALSE(result.still);
    EXPECT_FALSE(result.animation);
}

} // namespace
