#include "picture/decode/DecodeIcon.h"

#include "picture/decode/IconDirectory.h"
#include "picture/decode/IconMaker.h"

// ICO and CUR: the directory (see IconDirectory.cpp) names the images; the chosen one
// (width byte 32 with 16 or more colours, else the last) is handed to the icon maker,
// made as an icon for both formats, first at its own size (the information header's
// width and half its stored height, or a PNG's own size). When that fails and the image
// is not 16 bits per pixel, it is made again at the default icon size: a DIB's bits are
// then read as a 32 x 32 image whatever its header's width and height say.

namespace {
constexpr int wantedWidth = 32;
}

std::optional<DecodedPicture> decodeIconOrCursor(ByteView bytes, PictureFormat format) {
    const auto image = pickIconEntry(bytes, wantedWidth);
    if (!image)
        return std::nullopt;
    auto icon = makeIconFromImage(*image);
    if (!icon && iconImageBits(*image) != 16)
        icon = makeIconFromImage(*image, defaultIconSize);
    if (!icon)
        return std::nullopt;
    DecodedPicture picture;
    picture.format = format;
    picture.width = icon->width;
    picture.height = icon->height;
    picture.form = PixelForm::Icon;
    picture.argb = std::move(icon->argb);
    return picture;
}
