/*
 * Turns GIF bytes into either a still picture or an unstarted GifPlayer, as openGif decides; when
 * the player cannot be opened, the bytes are opened again without animation so that a still is
 * shown instead.
 */
#include "picture/animation/LoadGif.h"

#include "picture/animation/GifPlayer.h"
#include "picture/animation/SteadyClock.h"
#include "picture/decode/GifStill.h"

GifLoadResult loadGif(ByteView bytes, bool animate) {
    return loadGifWithClock(bytes, animate, [] { return std::make_unique<SteadyClock>(); });
}

GifLoadResult loadGifWithClock(ByteView bytes, bool animate, const AnimationClockMaker& makeClock) {
    std::optional<GifOpening> opening = openGif(bytes, animate);
    GifLoadResult result;
    if (!opening)
        return result;
    if (!opening->animated) {
        result.still = std::move(opening->still);
        return result;
    }
    // makeClock is called only here, after the still case has returned, so a GIF shown still never
    // makes a clock.
    result.animation = GifPlayer::open(bytes, makeClock());
    if (!result.animation) { // a screen too large to animate within the limit is shown still
        opening = openGif(bytes, false);
        if (opening) result.still = std::move(opening->still);
    }
    return result;
}
