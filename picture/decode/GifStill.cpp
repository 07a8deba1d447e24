#include "picture/decode/GifStill.h"

#include "bytes/CheckedSize.h"
#include "picture/decode/GifStream.h"

#include <algorithm>
#include <cstring>

namespace {

// Whether the image's decoded rows already lie where the picture's rows go: as wide as
// the screen, at least as tall, its rows in display order.
bool rowsInPlace(const GifScreen& screen, const GifImage& image, std::size_t size) {
    return !image.interlaced && image.width == screen.width && image.height >= screen.height &&
           image.pixels.size() >= size;
}

// Rows copied from the image, each to the same row of the picture; what the image does
// not cover, or does not decode, is the background.
void copyRows(const GifScreen& screen, const GifImage& image, PixelBytes& pixels) {
    const int rows = std::min(image.height, screen.height);
    const auto columns = static_cast<std::size_t>(std::min(image.width, screen.width));
    for (int y = 0; y < rows; ++y) {
        int decoded = 0;
        const std::uint8_t* row = image.rowAt(y, decoded);
        if (row == nullptr)
            continue;
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.width),
                    row, std::min(columns, static_cast<std::size_t>(decoded)));
    }
}

// The image's pixels become the picture's where they lie in place already (the common
// full-screen image: no second copy of a picture that may be hundreds of megabytes).
DecodedPicture stillPicture(const GifScreen& screen, GifImage& image, std::size_t size) {
    DecodedPicture picture;
    picture.format = PictureFormat::Gif;
    picture.width = screen.width;
    picture.height = screen.height;
    picture.form = PixelForm::Palette8;
    picture.palette = image.colours.rgb;
    const auto background = static_cast<std::uint8_t>(screen.backgroundIndex);
    if (rowsInPlace(screen, image, size)) {
        picture.pixels = std::move(image.pixels);
        picture.pixels.resize(size);
        std::fill(picture.pixels.begin() + static_cast<std::ptrdiff_t>(std::min(image.decoded, size)),
                  picture.pixels.end(), background);
        return picture;
    }
    picture.pixels.assign(size, background);
    copyRows(screen, image, picture.pixels);
    return picture;
}

} // namespace

std::optional<GifOpening> openGif(ByteView bytes, bool animate) {
    const std::optional<GifScreen> screen = readGifScreen(bytes);
    if (!screen)
        return std::nullopt;
    GifStream stream(bytes, *screen);
    GifImage image;
    if (!GifStream::gaveImage(stream.next(image)))
        return std::nullopt;
    GifOpening opening;
    opening.animated = animate && bytes.size() - stream.position() > 1;
    if (opening.animated)
        return opening;
    const auto size = checkedSize(screen->width, screen->height);
    if (!size)
        return std::nullopt;
    opening.still = stillPicture(*screen, image, *size);
    return opening;
}
