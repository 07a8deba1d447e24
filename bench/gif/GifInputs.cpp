/*
 * Builds the benchmark GIFs from a fixed recipe. Each frame is a diagonal gradient of palette
 * indices that shifts with the frame number, dithered by a 4 x 4 threshold matrix with a little
 * random noise added, over a 256-colour ramp. writeGif turns the frames into bytes. The generator
 * is seeded with a constant, so every run decodes the same bytes.
 */
#include "GifInputs.h"

#include "tests/fixtures/GifWriter.h"

#include <random>

namespace {

constexpr int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

GifFrameSpec frame(int w, int h, int phase, std::mt19937& random) {
    GifFrameSpec f;
    f.width = w;
    f.height = h;
    f.indices.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // For example, x=1, y=0, phase=0 gives 3*4/5 = 2, plus bayer4[0][1]/4 = 2, so 4. The &
            // 0xFF wraps larger values back into 0..255.
            int v = (x * 3 + y * 2 + phase * 5) * 4 / 5 + bayer4[y & 3][x & 3] / 4;
            // About one pixel in 16 is shifted by -4..4.
            if (random() % 16 == 0)
                v += static_cast<int>(random() % 9) - 4;
            f.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                      static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(v & 0xFF);
        }
    return f;
}

GifInput input(std::string name, int w, int h, int frames, int delay) {
    std::mt19937 random(7);
    GifSpec spec;
    spec.width = w;
    spec.height = h;
    spec.globalColours = rampColours(256);
    GifInput in{std::move(name), {}, 0};
    for (int i = 0; i < frames; ++i) {
        spec.frames.push_back(frame(w, h, i, random));
        spec.frames.back().delay = delay;
        in.pixels += static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    }
    // A single-frame GIF is written without the loop extension.
    if (frames == 1)
        spec.loopExtension = false;
    in.bytes = writeGif(spec);
    return in;
}

} // namespace

std::vector<GifInput> benchGifs() {
    return {input("avatar", 100, 100, 12, 10), input("still", 1200, 900, 1, 0),
            input("long", 120, 90, 300, 4)};
}

ByteBlock avatarAnimation(int delay) {
    return input("cpu", 100, 100, 12, delay).bytes;
}
