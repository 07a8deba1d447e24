#include "picture/animation/GifPlayer.h"

#include <algorithm>
#include <new>

std::unique_ptr<GifPlayer> GifPlayer::open(ByteView bytes, std::unique_ptr<AnimationClock> clock) {
    std::unique_ptr<GifAnimator> animator =
        GifAnimator::open(ByteBlock(bytes.begin(), bytes.end()));
    if (!animator)
        return nullptr;
    return std::make_unique<GifPlayer>(std::move(animator), std::move(clock));
}

GifPlayer::GifPlayer(std::unique_ptr<GifAnimator> gif, std::unique_ptr<AnimationClock> timeKeeper)
    : animator(std::move(gif)), clock(std::move(timeKeeper)) {}

GifPlayer::~GifPlayer() {
    stop();
}

void GifPlayer::start(std::function<void()> ready, std::function<void()> ending) {
    if (worker.joinable() || stopRequested)
        return;
    frameReady = std::move(ready);
    workerEnding = std::move(ending);
    worker = std::thread([this] {
        try {
            run();
        } catch (const std::bad_alloc&) {
            // An image too large for the memory left ends the animation; the frame
            // handed over last stays shown.
        }
        if (workerEnding)
            workerEnding();
    });
    ++liveWorkers;
}

void GifPlayer::requestStop() {
    stopRequested = true;
    clock->interrupt();
}

void GifPlayer::stop() {
    requestStop();
    if (worker.joinable()) {
        worker.join();
        --liveWorkers;
    }
}

std::shared_ptr<const ReadyPicture> GifPlayer::currentFrame() {
    const std::lock_guard guard(busy);
    return frame;
}

std::optional<std::chrono::milliseconds> GifPlayer::step() {
    if (!animator->readNext())
        return std::nullopt;
    animator->drawImage();
    auto ready = std::make_shared<const ReadyPicture>(makeReadyPicture(animator->canvas()));
    {
        const std::lock_guard guard(busy);
        frame = std::move(ready);
    }
    if (frameReady && !stopRequested)
        frameReady();
    return animator->delay();
}

// Each round: note the time, draw and present the next image, and wait until its
// delay has passed since the noted time, so the time drawing takes is part of the
// delay. A stop is noticed between the images and at least every stopCheck while
// waiting.
void GifPlayer::run() {
    while (!stopRequested) {
        const AnimationClock::TimePoint noted = clock->now();
        const std::optional<std::chrono::milliseconds> delay = step();
        if (!delay || !waitOut(noted + *delay))
            return;
    }
}

bool GifPlayer::waitOut(AnimationClock::TimePoint until) {
    for (;;) {
        if (stopRequested)
            return false;
        const AnimationClock::TimePoint now = clock->now();
        if (now >= until)
            return true;
        clock->waitUntil(std::min(until, now + stopCheck));
    }
}
