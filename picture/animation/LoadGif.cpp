#include "picture/animation/LoadGif.h"

#include "picture/animation/GifPlayer.h"
#include "picture/animation/SteadyClock.h"
#include "picture/decode/GifStill.h"

GifLoadResult loadGif(ByteView bytes, bool animate) {
    std::optional<GifOpening> opening = openGif(bytes, animate);
    GifLoadResult result;
    if (!opening)
        return result;
    if (!opening->animated)
        result.still = std::move(opening->still);
    else
        result.animation = GifPlayer::open(bytes, std::make_unique<SteadyClock>());
    return result;
}
