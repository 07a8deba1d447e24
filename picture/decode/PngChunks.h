#pragma once
// The chunks of a PNG that its pixels need: the header (IHDR), the colours (PLTE, tRNS)
// and the image data (IDAT), found and checked before anything is inflated.
#include "bytes/ByteBlock.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

enum class PngColourType : std::uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, RgbAlpha = 6 };

struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 0;
    PngColourType colourType = PngColourType::Grey;
    bool interlaced = false;

    int channels() const;
    int bitsPerPixel() const { return bitDepth * channels(); }
};

struct PngChunks {
    PngHeader header;
    // Palette images: every index's 0xAARRGGBB, its alpha from tRNS; indices past the
    // palette are opaque black.
    std::array<std::uint32_t, 256> palette{};
    // Grey and RGB images with a tRNS chunk: the transparent sample values (grey uses
    // the first), cut to the bit depth.
    std::optional<std::array<std::uint16_t, 3>> transparentKey;
    std::vector<ByteView> imageData; // the data of the IDAT chunks, in order
};

// Largest width or height accepted.
inline constexpr std::uint32_t maxPngSide = 1u << 16;

// The chunks of a file that begins with the PNG signature, or nothing when they are not
// a valid PNG up to the end of its image data.
std::optional<PngChunks> readPngChunks(ByteView bytes);
