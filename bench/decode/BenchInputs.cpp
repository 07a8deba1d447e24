/*
 * Generates benchmark pictures in code. A noisy gradient is made once per size, then each format
 * writer encodes it, after quantising or thresholding where the format needs fewer colours. For
 * PCX, a BMP of the same pixels is also written.
 */
#include "BenchInputs.h"

#include "tests/fixtures/PictureWriters.h"

#include <cstdint>

namespace {

// Horizontal and vertical ramps plus a little pseudo-random noise on every channel.
RgbImage texturedImage(int size) {
    RgbImage image{size, size, {}};
    // Three bytes per pixel, rows top to bottom.
    image.rgb.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
    std::uint32_t state = 0x9E3779B9u;
    auto noise = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // state % 33 gives 0 to 32, so the noise added to a channel ranges from -16 to 16.
        return static_cast<int>(state % 33) - 16;
    };
    // Clamps the ramp plus noise to 0–255, since ramp values near 0 or 255 can be pushed out of
    // range.
    auto channel = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // For size 100 and x = 50, y = 20: r = 127, g = 51, b = 70 × 127 / 100 = 88.
            const int r = x * 255 / size, g = y * 255 / size, b = (x + y) * 127 / size;
            image.rgb.insert(image.rgb.end(), {channel(r + noise()), channel(g + noise()),
                                               channel(b + noise())});
        }
    return image;
}

// At most 256 colours: 3 bits of red, 3 of green, 2 of blue.
RgbImage quantised(RgbImage image) {
    for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
        image.rgb[i] &= 0xE0;
        image.rgb[i + 1] &= 0xE0;
        image.rgb[i + 2] &= 0xC0;
    }
    return image;
}

RgbImage thresholded(RgbImage image) {
    for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
        // The channel sum ranges from 0 to 765. A grey of 128 on every channel sums to exactly 384
        // and so turns white.
        const bool white = image.rgb[i] + image.rgb[i + 1] + image.rgb[i + 2] >= 384;
        const std::uint8_t v = white ? 255 : 0;
        image.rgb[i] = image.rgb[i + 1] = image.rgb[i + 2] = v;
    }
    return image;
}

ByteBlock icoOf(const RgbImage& image) {
    IconImage entry;
    entry.image = image;
    // The ICO entry's one-byte width holds 0 for 256 or more.
    entry.widthByte = image.width >= 256 ? 0 : image.width;
    entry.heightByte = image.height >= 256 ? 0 : image.height;
    return writeIco({entry});
}

BenchInput inputOf(const std::string& format, const RgbImage& full) {
    const int size = full.width;
    if (format == "jpeg") return {format, size, writeJpeg(full, 90, false), {}};
    if (format == "bmp24") return {format, size, writeBmp(full, 24, false), {}};
    if (format == "bmp8") return {format, size, writeBmp(quantised(full), 8, false), {}};
    if (format == "ico") return {format, size, icoOf(full), {}};
    // The peer BMP is written from the same quantised pixels as the PCX file, so both hold
    // identical colours.
    if (format == "pcx8") {
        const RgbImage few = quantised(full);
        return {format, size, writePcx8(few), writeBmp(few, 8, false)};
    }
    // Every other format name, "pcxmono" included, takes this 1-bit thresholded path.
    const RgbImage mono = thresholded(full);
    return {format, size, writePcxMono(mono), writeBmp(mono, 1, false)};
}

}  // namespace

std::vector<BenchInput> makeBenchInputs(const std::vector<int>& sizes) {
    std::vector<BenchInput> inputs;
    for (int size : sizes) {
        // Built once per size and shared by all six formats.
        const RgbImage full = texturedImage(size);
        for (const char* format : {"jpeg", "bmp24", "bmp8", "ico", "pcx8", "pcxmono"})
            inputs.push_back(inputOf(format, full));
    }
    return inputs;
}

BenchInput makeBenchInput(const std::string& format, int size) {
    return inputOf(format, texturedImage(size));
}
