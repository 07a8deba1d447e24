#include "desk/qt/PictureImage.h"

#include <cstddef>

namespace {

using Owner = std::shared_ptr<const ReadyPicture>;

// Called by Qt when the last image sharing the wrapped pixels goes away.
void releaseOwner(void* info) {
    std::unique_ptr<Owner>(static_cast<Owner*>(info));
}

} // namespace

QImage wrapPixels(std::shared_ptr<const ReadyPicture> owner, const PremultipliedPixels& pixels) {
    if (pixels.empty() || pixels.argb.size() != static_cast<std::size_t>(pixels.width) *
                                                    static_cast<std::size_t>(pixels.height))
        return {};
    auto keeper = std::make_unique<Owner>(std::move(owner));
    // Qt's premultiplied 32-bit pixel is a native 0xAARRGGBB value, as the ready pixels are.
    QImage image(reinterpret_cast<const uchar*>(pixels.argb.data()), pixels.width, pixels.height,
                 static_cast<qsizetype>(pixels.width) * 4, QImage::Format_ARGB32_Premultiplied,
                 releaseOwner, keeper.get());
    if (!image.isNull())
        (void)keeper.release(); // the image owns it now
    return image;
}
