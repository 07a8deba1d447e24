#pragma once
// The real animation of a box, with each frame it presents counted: lets a test or a
// benchmark wait for frames or see that they stop.
#include "picture/animation/BoxAnimation.h"

#include <atomic>
#include <functional>
#include <memory>

class CountedAnimation final : public BoxAnimation {
public:
    CountedAnimation(std::unique_ptr<BoxAnimation> player, std::atomic<int>& count)
        : inner(std::move(player)), frames(count) {}
    void start(std::function<void()> frameReady, std::function<void()> workerEnding) override {
        inner->start(
            [this, ready = std::move(frameReady)] {
                ++frames;
                ready();
            },
            std::move(workerEnding));
    }
    void stop() override { inner->stop(); }
    std::shared_ptr<const ReadyPicture> currentFrame() override { return inner->currentFrame(); }

private:
    std::unique_ptr<BoxAnimation> inner;
    std::atomic<int>& frames;
};
