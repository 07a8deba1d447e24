#pragma once
// GifPlayer: a picture box's animated GIF. One worker thread draws the images onto the
// canvas one after another, hands each finished canvas over as the box's current
// frame, and waits out each image's delay, looping for ever until it is stopped.
#include "bytes/ByteBlock.h"
#include "picture/animation/AnimationClock.h"
#include "picture/animation/BoxAnimation.h"
#include "picture/animation/GifAnimator.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class GifPlayer final : public BoxAnimation {
public:
    // Nothing when the bytes have no readable logical screen or it is too large to
    // hold. The player keeps its own copy of the bytes.
    static std::unique_ptr<GifPlayer> open(ByteView bytes, std::unique_ptr<AnimationClock> clock);

    GifPlayer(std::unique_ptr<GifAnimator> animator, std::unique_ptr<AnimationClock> clock);
    ~GifPlayer() override; // stops the worker

    // Starts the worker, once; frameReady is called on it after each frame handed over,
    // workerEnding as it ends. A worker that runs out of memory ends, its last frame kept.
    void start(std::function<void()> frameReady, std::function<void()> workerEnding) override;
    void stop() override;
    std::shared_ptr<const ReadyPicture> currentFrame() override;

    // Asks the worker to stop without waiting for it (a stop() still has to join it).
    void requestStop();

    // One step of the worker, without its wait: draws the next image onto the canvas,
    // hands the canvas over as the current frame and, once started and not asked to
    // stop, calls frameReady. Gives how long the image stays, or nothing when no further
    // image can be shown. The worker alone calls it once started; before that (and with
    // no worker at all) anyone may.
    std::optional<std::chrono::milliseconds> step();

    // Checks for a stop this often while it waits out an image's delay.
    static constexpr std::chrono::milliseconds stopCheck{10};

    // Workers of all players that were started and not yet joined by a stop.
    static int workersRunning() { return liveWorkers; }

private:
    void run();
    bool waitOut(AnimationClock::TimePoint until);

    std::unique_ptr<GifAnimator> animator;
    std::unique_ptr<AnimationClock> clock;
    std::function<void()> frameReady;
    std::function<void()> workerEnding;
    std::atomic<bool> stopRequested{false};
    std::mutex busy; // guards frame: the worker hands over, the paint takes
    std::shared_ptr<const ReadyPicture> frame;
    std::thread worker;
    static inline std::atomic<int> liveWorkers{0};
};
