/*
 * Converts a decoded picture of any pixel form into premultiplied 0xAARRGGBB pixels. buffersMatch
 * is checked first, so every index below stays inside the buffers. A picture within maxShownPixels
 * is converted whole by convertTopLeft; a larger one is reduced to block means and keeps a
 * natural-size corner.
 */
#include "picture/animation/ReadyPicture.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint32_t opaque = 0xFF000000u;

// 0xAARRGGBB with red, green and blue scaled by alpha, each rounded to nearest.
std::uint32_t premultiply(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24;
    // Red and blue are multiplied together, 16 bits apart, since each product plus 0x80 stays
    // below 0x10000. Adding the high byte and shifting by 8 divides by 255, rounded: for red 255
    // at alpha 128, 0x7F80 + 0x80 = 0x8000 gives 0x80.
    std::uint32_t redBlue = (argb & 0x00FF00FFu) * a + 0x00800080u;
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t green = ((argb >> 8) & 0xFFu) * a + 0x80u;
    // Green stays in bits 8 to 15, so the 0xFF00 mask both divides by 256 and puts it in place.
    green = (green + (green >> 8)) & 0xFF00u;
    return (a << 24) | redBlue | green;
}

// Pixel x of the stored row at `row` (in bytes) as premultiplied 0xAARRGGBB.
std::uint32_t pixelAt(const DecodedPicture& p, std::size_t row, std::size_t x) {
    // Non-icon forms always come out with alpha 0xFF: Rgb24 stores red first, Palette8 drops the
    // table's top byte, and Mono1 reads bits most significant first, with a set bit white.
    switch (p.form) {
    case PixelForm::Rgb24: {
        const std::uint8_t* c = p.pixels.data() + row + x * 3;
        return opaque | (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | c[2];
    }
    case PixelForm::Palette8:
        return opaque | (p.palette[p.pixels[row + x]] & 0xFFFFFFu);
    case PixelForm::Mono1:
        return (p.pixels[row + x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : opaque;
    case PixelForm::Icon:
        // row counts bytes and argb holds 4-byte pixels, hence row / 4.
        return premultiply(p.argb[row / 4 + x]);
    }
    return 0;
}

using Colours = std::array<std::uint32_t, 256>;

// Palette8: the colour table as opaque pixels.
Colours opaqueColours(const DecodedPicture& p) {
    // Built for every form but read only by Palette8 rows, so each palette pixel costs one lookup.
    Colours colours;
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = opaque | (p.palette[i] & 0xFFFFFFu);
    return colours;
}

void convertRow(const DecodedPicture& p, const Colours& colours, std::size_t row,
                std::uint32_t* out, std::size_t width) {
    switch (p.form) {
    case PixelForm::Palette8: {
        const std::uint8_t* src = p.pixels.data() + row;
        for (std::size_t x = 0; x < width; ++x)
            out[x] = colours[src[x]];
        return;
    }
    case PixelForm::Icon: {
        const std::uint32_t* src = p.argb.data() + row / 4;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t c = src[x];
            out[x] = c >= opaque ? c : premultiply(c); // opaque pixels are already premultiplied
        }
        return;
    }
    case PixelForm::Rgb24:
    case PixelForm::Mono1:
        for (std::size_t x = 0; x < width; ++x)
            out[x] = pixelAt(p, row, x);
        return;
    }
}

bool allOpaque(const std::vector<std::uint32_t>& argb) {
    return std::all_of(argb.begin(), argb.end(), [](std::uint32_t c) { return c >= opaque; });
}

// The top-left width x height pixels of the picture, premultiplied.
PremultipliedPixels convertTopLeft(const DecodedPicture& p, int width, int height) {
    PremultipliedPixels out{width, height, {}};
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    out.argb.resize(w * h);
    // The stride is the full picture's, so a narrower width copies only the left part of each row:
    // for 3000-wide palette rows, rows 3000 bytes apart and the first 1024 pixels of each.
    const std::size_t rowBytes = storedRowBytes(p, p.width);
    const Colours colours = opaqueColours(p);
    for (std::size_t y = 0; y < h; ++y)
        convertRow(p, colours, y * rowBytes, out.argb.data() + y * w, w);
    out.opaque = p.form != PixelForm::Icon || allOpaque(out.argb);
    return out;
}

int reductionFactor(const DecodedPicture& p) {
    auto reducedPixels = [&p](long long f) {
        return ((p.width + f - 1) / f) * ((p.height + f - 1) / f);
    };
    // Starts at 2 because it is called only for pictures over the limit. For 3000 x 2000, factor 2
    // leaves 1,500,000 pixels and factor 3 leaves 1000 x 667 = 667,000, so the result is 3.
    int factor = 2;
    while (reducedPixels(factor) > maxShownPixels)
        ++factor;
    return factor;
}

// Samples taken across a block, in each direction: every pixel of blocks up to this
// wide, evenly spread ones in wider blocks, so the work stays bounded by the reduced size.
constexpr std::size_t samplesAcross = 4;

// The mean of the samples of the block at (left, top), width x height pixels.
std::uint32_t blockMean(const DecodedPicture& p, std::size_t rowBytes, std::size_t left,
                        std::size_t top, std::size_t width, std::size_t height) {
    const std::size_t across = std::min(width, samplesAcross),
                      down = std::min(height, samplesAcross);
    std::array<std::uint32_t, 4> sum{};
    for (std::size_t j = 0; j < down; ++j) {
        // Samples sit at the centres of equal strips: a 10-wide block with 4 samples reads offsets
        // 1, 3, 6 and 8, and a 3-wide block reads 0, 1 and 2.
        const std::size_t y = top + (2 * j + 1) * height / (2 * down);
        for (std::size_t i = 0; i < across; ++i) {
            const std::uint32_t c =
                pixelAt(p, y * rowBytes, left + (2 * i + 1) * width / (2 * across));
            for (std::size_t k = 0; k < 4; ++k)
                sum[k] += (c >> (24 - 8 * k)) & 0xFF;
        }
    }
    const auto count = static_cast<std::uint32_t>(across * down);
    std::uint32_t mean = 0;
    for (std::size_t k = 0; k < 4; ++k)
        mean |= ((sum[k] + count / 2) / count) << (24 - 8 * k);
    return mean;
}

PremultipliedPixels reduced(const DecodedPicture& p, int factor) {
    const auto f = static_cast<std::size_t>(factor);
    const auto width = static_cast<std::size_t>(p.width),
               height = static_cast<std::size_t>(p.height);
    const std::size_t outWidth = (width + f - 1) / f, outHeight = (height + f - 1) / f;
    PremultipliedPixels out{static_cast<int>(outWidth), static_cast<int>(outHeight), {}};
    out.argb.resize(outWidth * outHeight);
    const std::size_t rowBytes = storedRowBytes(p, p.width);
    for (std::size_t oy = 0; oy < outHeight; ++oy) {
        std::uint32_t* line = out.argb.data() + oy * outWidth;
        // For 2000 rows at factor 3, the last output row starts at 1998 and covers 2 rows.
        const std::size_t top = oy * f, blockHeight = std::min(f, height - top);
        // Blocks at the right and bottom edges may be narrower than the factor.
        for (std::size_t ox = 0; ox < outWidth; ++ox)
            line[ox] =
                blockMean(p, rowBytes, ox * f, top, std::min(f, width - ox * f), blockHeight);
    }
    out.opaque = p.form != PixelForm::Icon || allOpaque(out.argb);
    return out;
}

} // namespace

std::size_t storedRowBytes(const DecodedPicture& picture, int width) {
    const auto w = static_cast<std::size_t>(width);
    switch (picture.form) {
    case PixelForm::Rgb24:
        return w * 3;
    case PixelForm::Palette8:
        return w;
    case PixelForm::Mono1:
        return (w + 7) / 8;
    case PixelForm::Icon:
        return w * 4;
    }
    return 0;
}

bool buffersMatch(const DecodedPicture& p) {
    // Non-positive sizes are refused before the casts to size_t, where they would wrap.
    if (p.width <= 0 || p.height <= 0)
        return false;
    const std::size_t bytes = storedRowBytes(p, p.width) * static_cast<std::size_t>(p.height);
    if (p.form == PixelForm::Icon)
        return p.argb.size() * 4 == bytes;
    return p.pixels.size() == bytes;
}

ReadyPicture makeReadyPicture(const DecodedPicture& picture) {
    ReadyPicture ready;
    // A mismatched picture gives zero natural size and an empty image.
    if (!buffersMatch(picture))
        return ready;
    ready.naturalWidth = picture.width;
    ready.naturalHeight = picture.height;
    // Multiplied in long long so that two large int sides cannot overflow.
    if (static_cast<long long>(picture.width) * picture.height <= maxShownPixels) {
        ready.image = convertTopLeft(picture, picture.width, picture.height);
        return ready;
    }
    ready.image = reduced(picture, reductionFactor(picture));
    // Clipped to the picture, so a picture beyond cornerSide in one direction only keeps its whole
    // short side.
    ready.corner = convertTopLeft(picture, std::min(picture.width, cornerSide),
                                  std::min(picture.height, cornerSide));
    return ready;
}
