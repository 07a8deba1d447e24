/*
 * Converts a decoded picture into a premultiplied ARGB QImage. buffersMatch first checks the
 * buffer length against the size and the form's row bytes. anyImage then copies the rows into a
 * QImage of the form's own format, and that image is converted. A QImage that cannot be allocated
 * comes out null and is passed on as such.
 */
#include "picture/PictureImage.h"

#include <cstddef>
#include <cstring>

namespace {

std::size_t pixelCount(const DecodedPicture& p) {
    return static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
}

std::size_t rowBytes(const DecodedPicture& p) { return storedRowBytes(p, p.width); }

// QImage rows are 4-byte aligned; the decoded rows are packed, so copy row by row.
QImage copyRows(const DecodedPicture& p, QImage::Format format) {
    QImage image(p.width, p.height, format);
    if (image.isNull()) return image;
    const std::size_t stride = rowBytes(p);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(image.scanLine(y), p.pixels.data() + stride * static_cast<std::size_t>(y),
                    stride);
    return image;
}

QImage iconImage(const DecodedPicture& p) {
    // 0xAARRGGBB not premultiplied is exactly QImage's ARGB32 pixel.
    QImage image(p.width, p.height, QImage::Format_ARGB32);
    if (image.isNull()) return image;
    const auto w = static_cast<std::size_t>(p.width);
    for (int y = 0; y < p.height; ++y)
        std::memcpy(image.scanLine(y), p.argb.data() + w * static_cast<std::size_t>(y), w * 4);
    return image;
}

QImage paletteImage(const DecodedPicture& p) {
    QImage image = copyRows(p, QImage::Format_Indexed8);
    // Palette colours are forced opaque. The table always has 256 entries, so every index byte has
    // one; entries past the palette stay 0.
    QList<QRgb> table(256);
    for (std::size_t i = 0; i < p.palette.size(); ++i)
        table[static_cast<qsizetype>(i)] = 0xFF000000u | (p.palette[i] & 0xFFFFFFu);
    image.setColorTable(table);
    return image;
}

QImage monoImage(const DecodedPicture& p) {
    QImage image = copyRows(p, QImage::Format_Mono);  // most significant bit first
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return image;
}

QImage anyImage(const DecodedPicture& p) {
    switch (p.form) {
    case PixelForm::Rgb24: return copyRows(p, QImage::Format_RGB888);
    case PixelForm::Icon: return iconImage(p);
    case PixelForm::Palette8: return paletteImage(p);
    case PixelForm::Mono1: return monoImage(p);
    }
    return {};
}

}  // namespace

std::size_t storedRowBytes(const DecodedPicture& picture, int width) {
    const auto w = static_cast<std::size_t>(width);
    switch (picture.form) {
    case PixelForm::Rgb24: return w * 3;
    case PixelForm::Palette8: return w;
    // Mono rows pack 8 pixels a byte, the last byte padded: 10 pixels take (10 + 7) / 8 = 2 bytes.
    case PixelForm::Mono1: return (w + 7) / 8;
    case PixelForm::Icon: return w * 4;
    }
    return 0;
}

bool buffersMatch(const DecodedPicture& p) {
    // A zero or negative side is refused before any size is computed, so the casts to size_t never
    // see a negative value.
    if (p.width <= 0 || p.height <= 0) return false;
    // Icon pixels sit one 32-bit value each in argb, so that buffer is checked in pixels, not
    // bytes.
    if (p.form == PixelForm::Icon) return p.argb.size() == pixelCount(p);
    return p.pixels.size() == rowBytes(p) * static_cast<std::size_t>(p.height);
}

QImage toImage(const DecodedPicture& picture) {
    if (!buffersMatch(picture)) return {};
    QImage image = anyImage(picture);
    if (image.isNull()) return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
