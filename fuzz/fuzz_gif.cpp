// libFuzzer target: a GIF as a picture box takes it. The first look (still or
// animated, and the still picture itself), then the player's steps onto the canvas,
// each handed over as a frame; no worker thread and no waiting, so a slow input is
// slow decoding. The work per input is bounded by pixels rather than a count of
// images: each step hands the whole canvas over, so a small canvas plays many steps
// (disposal, transparency, looping) and a larger one fewer, down to one for a canvas
// handed over reduced; a canvas larger still (filling it alone would cost more than
// all the rest) gets the first look only, as the same code reads and reduces it at
// every smaller size.
#include "picture/animation/GifPlayer.h"
#include "picture/animation/SteadyClock.h"
#include "picture/decode/GifStill.h"
#include "picture/decode/GifStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr long long largestCanvas = 4 * maxShownPixels;
constexpr long long pixelsHandedOver = 64 * 1024;
constexpr long long mostSteps = 40;

long long stepsToPlay(const GifScreen& screen) {
    const long long canvasPixels = static_cast<long long>(screen.width) * screen.height;
    if (canvasPixels > largestCanvas)
        return 0;
    return std::clamp(pixelsHandedOver / canvasPixels, 1LL, mostSteps);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView bytes(data, size);
    (void)openGif(bytes, false);
    const std::optional<GifScreen> screen = readGifScreen(bytes);
    const long long steps = screen ? stepsToPlay(*screen) : 0;
    if (steps == 0)
        return 0;
    const auto player = GifPlayer::open(bytes, std::make_unique<SteadyClock>());
    for (long long i = 0; player && i < steps && player->step(); ++i) {
    }
    return 0;
}
