#pragma once
// The seam between a picture box and an animation it shows (an animated GIF). No Qt.
//
// The box owns the animation. Its first paint only starts the worker; every paint
// after that draws the frame the worker handed over last (nothing before the first);
// the box stops the animation before the picture is replaced and before it goes away.
//
// The rule about the bytes: an animation may read the bytes it was loaded from (the
// box's stored bytes) for as long as its worker runs. The box keeps those bytes alive
// and unchanged until stop() has returned: replacing a picture is stop, then replace
// the stored bytes, then decode the new ones; never the other way round.
//
// Threads: start, stop and currentFrame are called on the box's thread; frameReady and
// workerEnding are called on the worker's thread. The worker does all the drawing and reducing itself
// (makeReadyPicture after each image drawn onto its canvas) and hands over a finished,
// immutable frame; the box's paint only wraps the frame's pixels as an image and copies
// them into place. currentFrame takes the frame under a short lock and never waits for
// an image being drawn.
#include "bytes/ByteBlock.h"
#include "picture/animation/ReadyPicture.h"
#include "picture/decode/DecodedPicture.h"

#include <functional>
#include <memory>
#include <optional>

class BoxAnimation {
public:
    virtual ~BoxAnimation() = default;

    // Starts the worker. frameReady is called on the worker's thread each time a new
    // frame has been handed over; the box then asks for a repaint (a queued call, so it
    // may arrive after the box has stopped the animation: the box ignores it then).
    // workerEnding (when given) is called on the worker's thread as its last act, however
    // it ends (stopped, no further image, or out of memory): what the worker took for
    // itself from its own thread goes back there.
    virtual void start(std::function<void()> frameReady, std::function<void()> workerEnding) = 0;

    // Asks the worker to stop and returns once it has ended; frameReady is not called
    // after that. Harmless when the worker never started or has already stopped.
    virtual void stop() = 0;

    // The frame handed over last, or null before the first. The box keeps the pointer
    // while it draws the frame (and may keep it longer); a frame never changes once
    // handed over, so the worker makes a new one for each image.
    virtual std::shared_ptr<const ReadyPicture> currentFrame() = 0;
};

// What loading GIF bytes gives a box: a still picture, an animation, or neither
// (bytes that cannot be read).
struct GifLoadResult {
    std::optional<DecodedPicture> still;
    std::unique_ptr<BoxAnimation> animation;
};
