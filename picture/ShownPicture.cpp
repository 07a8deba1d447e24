/*
 * Turns a decoded picture into what a box keeps for drawing. Pictures within maxShownPixels go
 * whole through toImage. Larger ones get a reduced image, each pixel the rounded mean of samples
 * read straight from the decoded buffer, plus the top-left cornerSide square converted at natural
 * size.
 */
#include "picture/ShownPicture.h"

#include "picture/PictureImage.h"

#include <QRgb>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

// Pixel x of row y as premultiplied 0xAARRGGBB.
std::uint32_t pixelAt(const DecodedPicture& p, std::size_t rowBytes, std::size_t x, std::size_t y) {
    const std::size_t row = y * rowBytes; // in bytes; icons hold 4 a pixel
    switch (p.form) {
    case PixelForm::Rgb24: {
        const std::uint8_t* c = p.pixels.data() + row + x * 3;
        return 0xFF000000u | (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | c[2];
    }
    case PixelForm::Palette8:
        return 0xFF000000u | (p.palette[p.pixels[row + x]] & 0xFFFFFFu);
    case PixelForm::Mono1:
        // Bit 7 of each byte is the leftmost of its eight pixels; a set bit gives opaque white and
        // a clear one opaque black.
        return (p.pixels[row + x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
    case PixelForm::Icon:
        // row counts bytes, four to an icon pixel, so row / 4 is the index in argb of the row's
        // first pixel.
        return qPremultiply(p.argb[row / 4 + x]);
    }
    return 0;
}

int reductionFactor(const DecodedPicture& p) {
    auto reducedPixels = [&p](long long f) {
        return ((p.width + f - 1) / f) * ((p.height + f - 1) / f);
    };
    // Starting at 2 suffices, as this runs only for pictures over the limit. For 3000 x 2000,
    // factor 2 leaves 1500 x 1000, still over, and factor 3 leaves 1000 x 667, so 3 is chosen.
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
        // Samples sit at the centres of equal strips of the block: across a block 10 wide with 4
        // samples, (2i + 1) * 10 / 8 gives columns 1, 3, 6 and 8.
        const std::size_t y = top + (2 * j + 1) * height / (2 * down);
        for (std::size_t i = 0; i < across; ++i) {
            const std::uint32_t c =
                pixelAt(p, rowBytes, left + (2 * i + 1) * width / (2 * across), y);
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

QImage reduced(const DecodedPicture& p, int factor) {
    const auto f = static_cast<std::size_t>(factor);
    const auto width = static_cast<std::size_t>(p.width),
               height = static_cast<std::size_t>(p.height);
    const std::size_t outWidth = (width + f - 1) / f, outHeight = (height + f - 1) / f;
    QImage out(static_cast<int>(outWidth), static_cast<int>(outHeight),
               QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return out;
    const std::size_t rowBytes = storedRowBytes(p, p.width);
    for (std::size_t oy = 0; oy < outHeight; ++oy) {
        auto* line = reinterpret_cast<std::uint32_t*>(out.scanLine(static_cast<int>(oy)));
        // The last row of blocks may be shorter: height 5 with factor 3 gives tops 0 and 3, and
        // the second block is 2 rows high.
        const std::size_t top = oy * f, blockHeight = std::min(f, height - top);
        // Blocks at the right and bottom edges may be narrower than the factor.
        for (std::size_t ox = 0; ox < outWidth; ++ox)
            line[ox] =
                blockMean(p, rowBytes, ox * f, top, std::min(f, width - ox * f), blockHeight);
    }
    return out;
}

static_assert(cornerSide % 8 == 0, "mono rows are cut at a byte boundary");

DecodedPicture cornerOf(const DecodedPicture& p, int side) {
    DecodedPicture part;
    part.format = p.format;
    part.form = p.form;
    part.palette = p.palette;
    part.width = std::min(p.width, side);
    part.height = std::min(p.height, side);
    // from is a full source row's byte length and keep is the kept part's; icons divide both by 4
    // to index argb.
    const std::size_t from = storedRowBytes(p, p.width), keep = storedRowBytes(p, part.width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(part.height); ++y) {
        if (p.form == PixelForm::Icon)
            part.argb.insert(part.argb.end(),
                             p.argb.begin() + static_cast<std::ptrdiff_t>(y * from / 4),
                             p.argb.begin() + static_cast<std::ptrdiff_t>((y * from + keep) / 4));
        else
            part.pixels.insert(part.pixels.end(),
                               p.pixels.begin() + static_cast<std::ptrdiff_t>(y * from),
                               p.pixels.begin() + static_cast<std::ptrdiff_t>(y * from + keep));
    }
    return part;
}

} // namespace

ShownPicture toShownPicture(const DecodedPicture& picture) {
    ShownPicture shown;
    if (!buffersMatch(picture))
        return shown;
    shown.natural = QSize(picture.width, picture.height);
    if (static_cast<long long>(picture.width) * picture.height <= maxShownPixels) {
        shown.image = toImage(picture);
        return shown;
    }
    shown.image = reduced(picture, reductionFactor(picture));
    shown.corner = toImage(cornerOf(picture, cornerSide));
    // A failed allocation of either image empties the whole result, natural size included, rather
    // than keep half a picture.
    if (shown.image.isNull() || shown.corner.isNull())
        return {};
    return shown;
}
