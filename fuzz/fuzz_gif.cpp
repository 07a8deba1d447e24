// libFuzzer target: a GIF as a picture box takes it. The first look (still or
// animated, and the still picture itself), then the player's steps for the first few
// dozen images onto the canvas, each handed over as a frame; no worker thread and no
// waiting, so a slow input is slow decoding.
#include "picture/animation/GifPlayer.h"
#include "picture/animation/SteadyClock.h"
#include "picture/decode/GifStill.h"
#include "picture/decode/GifStream.h"

#include <cstddef>
#include <cstdint>

namespace {

// Every frame of a canvas over maxShownPixels is reduced whole (the box draws it
// reduced); a few such frames cover that, and keep each input in the milliseconds.
int imagesToPlay(ByteView bytes) {
    const std::optional<GifScreen> screen = readGifScreen(bytes);
    if (!screen)
        return 0;
    return static_cast<long long>(screen->width) * screen->height <= maxShownPixels ? 40 : 3;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView bytes(data, size);
    (void)openGif(bytes, false);
    const auto player = GifPlayer::open(bytes, std::make_unique<SteadyClock>());
    if (!player)
        return 0;
    const int images = imagesToPlay(bytes);
    for (int i = 0; i < images && player->step(); ++i) {
    }
    return 0;
}
