#include "picture/decode/PngPixelRows.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Grey of up to 8 bits goes through the same 256-entry table as a palette, its key
// colour's entry made transparent, so both are one lookup a pixel; so does 8-bit grey.

namespace {

std::uint32_t argbOf(std::uint32_t alpha, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return alpha << 24 | red << 16 | green << 8 | blue;
}

std::uint16_t sample16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// Values of `depth` bits (1, 2, 4 or 8) packed from each byte's top bit, looked up.
template <int depth>
void lookUpPacked(const std::uint8_t* row, std::uint32_t* out, std::size_t width,
                  const std::array<std::uint32_t, 256>& table) {
    constexpr std::size_t perByte = 8 / depth;
    constexpr unsigned mask = (1u << depth) - 1;
    const std::size_t whole = width / perByte;
    for (std::size_t i = 0; i < whole; ++i, out += perByte) {
        const unsigned byte = row[i];
        for (std::size_t k = 0; k < perByte; ++k)
            out[k] = table[(byte >> (8 - depth * (k + 1))) & mask];
    }
    for (std::size_t k = 0; k < width % perByte; ++k)
        out[k] = table[(row[whole] >> (8 - depth * (k + 1))) & mask];
}

void lookUp(const std::uint8_t* row, std::uint32_t* out, std::size_t width, int depth,
            const std::array<std::uint32_t, 256>& table) {
    switch (depth) {
    case 1:
        lookUpPacked<1>(row, out, width, table);
        break;
    case 2:
        lookUpPacked<2>(row, out, width, table);
        break;
    case 4:
        lookUpPacked<4>(row, out, width, table);
        break;
    default:
        for (std::size_t x = 0; x < width; ++x)
            out[x] = table[row[x]];
        break;
    }
}

// On a little-endian machine the four bytes from a pixel on are one load, turned around;
// the row's last pixel, whose fourth byte would lie past the row, is read byte by byte.
void rgb8(const std::uint8_t* row, std::uint32_t* out, std::size_t width) {
    std::size_t x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 1 < width; ++x, row += 3) {
            std::uint32_t v;
            std::memcpy(&v, row, 4);
            out[x] = 0xFF000000u | __builtin_bswap32(v) >> 8;
        }
    }
    for (; x < width; ++x, row += 3)
        out[x] = argbOf(0xFF, row[0], row[1], row[2]);
}

void rgb8Keyed(const std::uint8_t* row, std::uint32_t* out, std::size_t width,
               const std::array<std::uint16_t, 3>& key) {
    for (std::size_t x = 0; x < width; ++x, row += 3) {
        const bool clear = row[0] == key[0] && row[1] == key[1] && row[2] == key[2];
        out[x] = argbOf(clear ? 0 : 0xFF, row[0], row[1], row[2]);
    }
}

void rgb16(const std::uint8_t* row, std::uint32_t* out, std::size_t width, bool keyed,
           const std::array<std::uint16_t, 3>& key) {
    for (std::size_t x = 0; x < width; ++x, row += 6) {
        const bool clear =
            keyed && sample16(row) == key[0] && sample16(row + 2) == key[1] && sample16(row + 4) == key[2];
        out[x] = argbOf(clear ? 0 : 0xFF, row[0], row[2], row[4]);
    }
}

void grey16(const std::uint8_t* row, std::uint32_t* out, std::size_t width, bool keyed, std::uint16_t key) {
    for (std::size_t x = 0; x < width; ++x, row += 2) {
        const bool clear = keyed && sample16(row) == key;
        out[x] = argbOf(clear ? 0 : 0xFF, row[0], row[0], row[0]);
    }
}

// Grey and alpha, `step` bytes a pixel (2 or 4), the high bytes at 0 and step / 2.
template <std::size_t step>
void greyAlpha(const std::uint8_t* row, std::uint32_t* out, std::size_t width) {
    for (std::size_t x = 0; x < width; ++x, row += step)
        out[x] = argbOf(row[step / 2], row[0], row[0], row[0]);
}

// Red, green, blue and alpha, `step` bytes a pixel (4 or 8), a sample every step / 4.
template <std::size_t step>
void rgbAlpha(const std::uint8_t* row, std::uint32_t* out, std::size_t width) {
    constexpr std::size_t s = step / 4;
    for (std::size_t x = 0; x < width; ++x, row += step)
        out[x] = argbOf(row[3 * s], row[0], row[s], row[2 * s]);
}

// 8-bit red, green, blue, alpha: with SSE2, four pixels a turn, red and blue swapped in
// each 32-bit lane (read little-endian, a pixel is 0xAABBGGRR).
void rgbAlpha8(const std::uint8_t* row, std::uint32_t* out, std::size_t width) {
    std::size_t x = 0;
#if defined(__SSE2__)
    const __m128i greenAlpha = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    for (; x + 4 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 4 * x));
        const __m128i red = _mm_slli_epi32(_mm_and_si128(v, lowByte), 16);
        const __m128i blue = _mm_and_si128(_mm_srli_epi32(v, 16), lowByte);
        const __m128i argb = _mm_or_si128(_mm_and_si128(v, greenAlpha), _mm_or_si128(red, blue));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), argb);
    }
#endif
    rgbAlpha<4>(row + 4 * x, out + x, width - x);
}

} // namespace

PngPixelRows::PngPixelRows(const PngChunks& chunks) : kind(Kind::Indexed), bitDepth(chunks.header.bitDepth) {
    keyed = chunks.transparentKey.has_value();
    if (keyed)
        key = *chunks.transparentKey;
    const bool deep = bitDepth == 16;
    switch (chunks.header.colourType) {
    case PngColourType::Palette:
        table = chunks.palette;
        break;
    case PngColourType::Grey:
        if (deep) {
            kind = Kind::Grey16;
            break;
        }
        for (unsigned v = 0, top = (1u << bitDepth) - 1; v <= top; ++v) {
            const std::uint32_t grey = v * 255 / top;
            table[v] = argbOf(keyed && v == key[0] ? 0 : 0xFF, grey, grey, grey);
        }
        break;
    case PngColourType::Rgb:
        kind = deep ? Kind::Rgb16 : Kind::Rgb8;
        break;
    case PngColourType::GreyAlpha:
        kind = deep ? Kind::GreyAlpha16 : Kind::GreyAlpha8;
        break;
    case PngColourType::RgbAlpha:
        kind = deep ? Kind::RgbAlpha16 : Kind::RgbAlpha8;
        break;
    }
}

void PngPixelRows::toArgb(const std::uint8_t* row, std::uint32_t* out, std::size_t width) const {
    switch (kind) {
    case Kind::Indexed:
        lookUp(row, out, width, bitDepth, table);
        break;
    case Kind::Grey16:
        grey16(row, out, width, keyed, key[0]);
        break;
    case Kind::GreyAlpha8:
        greyAlpha<2>(row, out, width);
        break;
    case Kind::GreyAlpha16:
        greyAlpha<4>(row, out, width);
        break;
    case Kind::Rgb8:
        if (keyed)
            rgb8Keyed(row, out, width, key);
        else
            rgb8(row, out, width);
        break;
    case Kind::Rgb16:
        rgb16(row, out, width, keyed, key);
        break;
    case Kind::RgbAlpha8:
        rgbAlpha8(row, out, width);
        break;
    case Kind::RgbAlpha16:
        rgbAlpha<8>(row, out, width);
        break;
    }
}
