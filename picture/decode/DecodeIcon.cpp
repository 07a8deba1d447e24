#include "picture/decode/DecodeIcon.h"

#include "picture/decode/IconDirectory.h"
#include "picture/decode/IconMaker.h"

// ICO and CUR: the directory (see IconDirectory.cpp) names the images; the chosen one
// (width byte 32 with 16 or more colours, else the last) is handed to the icon maker,
// made as an icon for both formats. The maker makes it at its own natural size (the
// information header's width and half its stored height, or a PNG's own size), so
// there is no second attempt at a default icon size: an image it refuses at its own
// size fails.

namespace {
constexpr int wantedWidth = 32;
}

std::optional<DecodedPicture> decodeIconOrCursor(ByteView bytes, PictureFormat format) {
    const auto image = pickIconEntry(bytes, wantedWidth);
    if (!image) return std::nullopt;
    auto icon = makeIconFromImage(*image);
    if (!icon) return std::nullopt;
    DecodedPicture picture;
    picture.format = format;
    picture.width = icon->width;
    picture.height = icon->height;
    picture.form = PixelForm::Icon;
    picture.argb = std::move(icon->argb);
    return picture;
}
