/*
 * Gives the PNG benchmarks their peers. Qt loads the bytes as PNG and converts them to ARGB32.
 * stb_image, asked for four channels, either has its pixels copied out for comparison or is only
 * counted.
 */
#include "PngPeers.h"

#include <stb/stb_image.h>

QImage decodeWithQt(ByteView bytes) {
    // A load that fails yields a null QImage, whose width and height of 0 count as no pixels.
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "PNG").convertToFormat(QImage::Format_ARGB32);
}

std::vector<std::uint8_t> stbPixels(ByteView bytes) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) return {};
    // The w x h x 4 bytes are copied out before stb's buffer is freed.
    std::vector<std::uint8_t> rgba(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(pixels);
    return rgba;
}

std::size_t decodeWithStb(ByteView bytes) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    // Returns 0 on failure, which never equals an input's expected pixel count.
    if (!pixels) return 0;
    stbi_image_free(pixels);
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}
