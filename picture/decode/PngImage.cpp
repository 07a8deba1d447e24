#include "picture/decode/PngImage.h"

#include "bytes/CheckedSize.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <cstring>

// PNG: an 8-byte signature, then chunks; the first is IHDR, whose data (from byte 16)
// opens with the width and height as big-endian 32-bit values. The size is checked
// against the decoded-picture limit before Qt is given the bytes.

namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

std::uint32_t readU32Be(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

bool isPngImage(ByteView bytes) {
    return bytes.size() >= sizeof signature && std::equal(std::begin(signature), std::end(signature), bytes.begin());
}

std::optional<MadeIcon> readPngImage(ByteView bytes) {
    if (!isPngImage(bytes) || bytes.size() < 24 || bytes.size() > INT_MAX) return std::nullopt;
    const std::uint32_t width = readU32Be(bytes.data() + 16), height = readU32Be(bytes.data() + 20);
    const auto size = checkedSize(width, height, 4);
    if (!size || width == 0 || height == 0) return std::nullopt;

    QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "PNG");
    if (image.isNull() || static_cast<std::uint32_t>(image.width()) != width ||
        static_cast<std::uint32_t>(image.height()) != height)
        return std::nullopt;
    image.convertTo(QImage::Format_ARGB32);

    MadeIcon icon;
    icon.width = static_cast<int>(width);
    icon.height = static_cast<int>(height);
    icon.argb.resize(*size / 4);
    for (int y = 0; y < icon.height; ++y)
        std::memcpy(icon.argb.data() + static_cast<std::size_t>(y) * width, image.constScanLine(y), width * 4);
    return icon;
}
