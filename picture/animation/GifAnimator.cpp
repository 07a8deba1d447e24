#include "picture/animation/GifAnimator.h"

#include "bytes/CheckedSize.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t opaque = 0xFF000000u;
constexpr std::uint32_t white = 0xFFFFFFFFu;
constexpr std::size_t keptImageBytes = std::size_t{4} << 20;
constexpr int canvasAndImageBytes = 5;

} // namespace

std::unique_ptr<GifAnimator> GifAnimator::open(ByteBlock bytes) {
    const std::optional<GifScreen> screen = readGifScreen(bytes);
    // The canvas (four bytes a pixel) and one screen-sized image's colour indices (one
    // byte a pixel) are held at once while an image is drawn: both within the limit.
    if (!screen || !checkedSize(screen->width, screen->height, canvasAndImageBytes))
        return nullptr;
    return std::unique_ptr<GifAnimator>(new GifAnimator(std::move(bytes), *screen));
}

GifAnimator::GifAnimator(ByteBlock data, const GifScreen& logicalScreen)
    : bytes(std::move(data)), screen(logicalScreen), stream(bytes, screen) {
    canvasPicture.format = PictureFormat::Gif;
    canvasPicture.form = PixelForm::Icon;
    canvasPicture.width = screen.width;
    canvasPicture.height = screen.height;
    canvasPicture.argb.assign(
        static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height), white);
}

namespace {

// Whether the animation starts again from the first block after this: the stream ended
// as written, without its trailer, or at an extension it cannot read past.
bool endsPass(GifStream::Result result) {
    return result == GifStream::Result::Trailer || result == GifStream::Result::NoTrailer ||
           result == GifStream::Result::UnknownExtension;
}

} // namespace

bool GifAnimator::readNext() {
    GifStream::Result result = stream.next(image);
    if (endsPass(result)) {
        if (imagesThisPass == 0)
            return false;
        stream.restart();
        imagesThisPass = 0;
        result = stream.next(image);
    }
    if (!GifStream::gaveImage(result))
        return false;
    ++imagesThisPass;
    return true;
}

std::chrono::milliseconds GifAnimator::delay() const {
    return std::chrono::milliseconds(image.control.delay == 0 ? 50 : image.control.delay * 10);
}

// The part of the canvas the image covers: its rectangle clipped to the screen.
GifAnimator::Area GifAnimator::coveredArea() const {
    Area area;
    area.x = image.left;
    area.y = image.top;
    area.width = std::max(0, std::min(image.width, screen.width - image.left));
    area.height = std::max(0, std::min(image.height, screen.height - image.top));
    if (area.width == 0 || area.height == 0)
        return {};
    return area;
}

void GifAnimator::saveArea(Area area) {
    savedArea = area;
    saved.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    const auto w = static_cast<std::size_t>(area.width);
    for (int y = 0; y < area.height; ++y)
        std::memcpy(saved.data() + static_cast<std::size_t>(y) * w,
                    canvasPicture.argb.data() +
                        static_cast<std::size_t>(area.y + y) *
                            static_cast<std::size_t>(screen.width) +
                        static_cast<std::size_t>(area.x),
                    w * 4);
}

void GifAnimator::restoreSaved() {
    const auto w = static_cast<std::size_t>(savedArea.width);
    for (int y = 0; y < savedArea.height; ++y)
        std::memcpy(canvasPicture.argb.data() +
                        static_cast<std::size_t>(savedArea.y + y) *
                            static_cast<std::size_t>(screen.width) +
                        static_cast<std::size_t>(savedArea.x),
                    saved.data() + static_cast<std::size_t>(y) * w, w * 4);
}

void GifAnimator::drawImage() {
    if (restorePending)
        restoreSaved();
    const Area area = coveredArea();
    restorePending = image.control.disposal == 2 || image.control.disposal == 3;
    if (restorePending)
        saveArea(area);
    drawRows(area);
    // A large image's pixels are let go once drawn, so they are not held beside the frame
    // made from the canvas next; small ones are kept for the next image to reuse.
    if (image.pixels.capacity() > keptImageBytes)
        PixelBytes().swap(image.pixels);
}

// Every drawn pixel is opaque: entries the colour table does not give are opaque black.
// With the transparency flag set, the pixels whose colour is the transparent entry's
// are left out. A transparent index beyond the table has no colour to compare, so only
// its own pixels are left out: its entry becomes the one value no drawn pixel has (0),
// and it is never drawn.
void GifAnimator::drawRows(Area area) {
    std::array<std::uint32_t, 256> colour;
    for (std::size_t i = 0; i < colour.size(); ++i)
        colour[i] = opaque | image.colours.rgb[i];
    const bool transparent = image.control.transparent;
    const std::uint8_t index = image.control.transparentIndex;
    if (transparent && index >= image.colours.count)
        colour[index] = 0;
    const std::uint32_t hidden = colour[index];
    for (int y = 0; y < area.height; ++y) {
        int decoded = 0;
        const std::uint8_t* row = image.rowAt(y, decoded);
        const int columns = std::min(area.width, decoded);
        std::uint32_t* out =
            canvasPicture.argb.data() +
            static_cast<std::size_t>(area.y + y) * static_cast<std::size_t>(screen.width) +
            static_cast<std::size_t>(area.x);
        if (!transparent) {
            for (int x = 0; x < columns; ++x)
                out[x] = colour[row[x]];
            continue;
        }
        for (int x = 0; x < columns; ++x) {
            const std::uint32_t c = colour[row[x]];
            if (c != hidden)
                out[x] = c;
        }
    }
}
