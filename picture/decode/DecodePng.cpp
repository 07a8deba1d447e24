#include "picture/decode/DecodePng.h"

#include "picture/decode/PngImage.h"

// PNG: the signature, IHDR (size, bit depth, colour type, interlacing), then PLTE, tRNS
// and IDAT among other chunks. Every colour type and bit depth comes out as 8-bit
// 0xAARRGGBB (see PngImage.cpp): grey widened, palettes looked up, tRNS turned into
// alpha, 16-bit samples cut to their high byte, Adam7 passes put together. The size in
// IHDR is checked against the decoded-picture limit before the pixels are allocated.
// A file cut short, or a critical chunk (IHDR, PLTE, IDAT) whose CRC is wrong, fails;
// an ancillary chunk whose CRC is wrong is dropped and the picture shown without it.
std::optional<DecodedPicture> decodePng(ByteView bytes) {
    auto image = readPngImage(bytes);
    if (!image)
        return std::nullopt;
    DecodedPicture picture;
    picture.format = PictureFormat::Png;
    picture.width = image->width;
    picture.height = image->height;
    picture.form = PixelForm::Icon;
    picture.argb = std::move(image->argb);
    return picture;
}
