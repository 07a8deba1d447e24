#include "picture/decode/GifStill.h"

#include "bytes/CheckedSize.h"
#include "picture/decode/GifStream.h"

#include <algorithm>
#include <cstring>

namespace {

DecodedPicture stillPicture(const GifScreen& screen, const GifImage& image, std::size_t size) {
    DecodedPicture picture;
    picture.format = PictureFormat::Gif;
    picture.width = screen.width;
    picture.height = screen.height;
    picture.form = PixelForm::Palette8;
    picture.palette = image.colours.rgb;
    picture.pixels.assign(size, static_cast<std::uint8_t>(screen.backgroundIndex));
    const int rows = std::min(image.height, screen.height);
    const auto columns = static_cast<std::size_t>(std::min(image.width, screen.width));
    for (int y = 0; y < rows; ++y) {
        int decoded = 0;
        const std::uint8_t* row = image.rowAt(y, decoded);
        if (row == nullptr)
            continue;
        std::memcpy(picture.pixels.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(screen.width),
                    row, std::min(columns, static_cast<std::size_t>(decoded)));
    }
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
