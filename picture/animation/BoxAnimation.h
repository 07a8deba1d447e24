#pragma once
// The seam between a picture box and an animation it shows (an animated GIF).
// The box owns the animation: it starts it at its first paint, draws its canvas at
// every paint after that, and stops it before the picture is replaced or the box
// goes away. No Qt here: the animation's worker only touches the canvas.
#include "bytes/ByteBlock.h"
#include "picture/decode/DecodedPicture.h"

#include <functional>
#include <memory>
#include <optional>

class BoxAnimation {
public:
    virtual ~BoxAnimation() = default;

    // Logical size of the animation, placed in the box like a still picture's size.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // Starts the worker. frameReady is called on the worker's thread each time a new
    // image has been drawn onto the canvas; the box then repaints itself.
    virtual void start(std::function<void()> frameReady) = 0;

    // Asks the worker to stop and returns once it has ended. Harmless when the worker
    // never started or has already stopped.
    virtual void stop() = 0;

    // Calls draw with the current canvas while holding it, so the worker does not
    // draw onto it meanwhile.
    virtual void withCanvas(const std::function<void(const DecodedPicture&)>& draw) = 0;
};

// What loading GIF bytes gives a box: a still picture, an animation, or neither
// (bytes that cannot be read).
struct GifLoadResult {
    std::optional<DecodedPicture> still;
    std::unique_ptr<BoxAnimation> animation;
};
