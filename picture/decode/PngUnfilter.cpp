#include "picture/decode/PngUnfilter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Each filter is a template on the bytes of a pixel, so the loops over a row carry a
// constant distance to the left neighbour. Where SSE2 is there (every x86-64), rows of
// 3- and 4-byte pixels are undone a whole pixel at a time in one register, as each
// pixel needs the one to its left; "up" needs no neighbour and goes 16 bytes at a time.

namespace {

template <std::size_t pixel>
void undoSub(std::uint8_t* row, std::size_t bytes) {
    for (std::size_t i = pixel; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + row[i - pixel]);
}

void undoUp(std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= bytes; i += 16) {
        const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), sum);
    }
#endif
    for (; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
}

template <std::size_t pixel>
void undoAverage(std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
    const std::size_t first = bytes < pixel ? bytes : pixel;
    for (std::size_t i = 0; i < first; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + (above[i] >> 1));
    for (std::size_t i = pixel; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - pixel] + above[i]) >> 1));
}

// The neighbour (left a, above b, above left c) nearest to a + b - c; ties go to a, then b.
int paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

template <std::size_t pixel>
void undoPaeth(std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
    const std::size_t first = bytes < pixel ? bytes : pixel;
    for (std::size_t i = 0; i < first; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
    for (std::size_t i = pixel; i < bytes; ++i)
        row[i] = static_cast<std::uint8_t>(row[i] + paethPredictor(row[i - pixel], above[i], above[i - pixel]));
}

#if defined(__SSE2__)
// One pixel of `pixel` (3 or 4) bytes in a register's low bytes, and back. Where the
// row has room, four bytes are read at once (the fourth lane's sum is never stored);
// a row's last 3-byte pixel is put together in a general register, so nothing is read
// past the row (a copy of 3 bytes through memory, then a 4-byte read, stalls).
template <std::size_t pixel>
__m128i loadPixel(const std::uint8_t* p, bool roomForWord) {
    if (pixel == 4 || roomForWord) {
        std::int32_t word;
        std::memcpy(&word, p, 4);
        return _mm_cvtsi32_si128(word);
    }
    const std::uint32_t v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
    return _mm_cvtsi32_si128(static_cast<int>(v));
}

template <std::size_t pixel>
void storePixel(std::uint8_t* p, __m128i v) {
    const auto bytes = static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
    for (std::size_t k = 0; k < pixel; ++k)
        p[k] = static_cast<std::uint8_t>(bytes >> (8 * k));
}

template <std::size_t pixel>
void undoSubWide(std::uint8_t* row, std::size_t bytes) {
    __m128i left = _mm_setzero_si128();
    for (std::size_t i = 0; i + pixel <= bytes; i += pixel) {
        left = _mm_add_epi8(left, loadPixel<pixel>(row + i, i + 4 <= bytes));
        storePixel<pixel>(row + i, left);
    }
}

// (a + b) / 2 rounded down: the rounding-up average less the bit it rounded up by.
template <std::size_t pixel>
void undoAverageWide(std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
    const __m128i ones = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    for (std::size_t i = 0; i + pixel <= bytes; i += pixel) {
        const __m128i up = loadPixel<pixel>(above + i, i + 4 <= bytes);
        __m128i average = _mm_avg_epu8(left, up);
        average = _mm_sub_epi8(average, _mm_and_si128(_mm_xor_si128(left, up), ones));
        left = _mm_add_epi8(average, loadPixel<pixel>(row + i, i + 4 <= bytes));
        storePixel<pixel>(row + i, left);
    }
}

__m128i choose(__m128i mask, __m128i ifSet, __m128i otherwise) {
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, otherwise));
}

// The Paeth predictor on 16-bit lanes, ties alike. Each pixel waits for the one to its
// left (a), so what needs only the row above (b, c) is worked out beside that wait, and
// the distances take both signs at once rather than negating one after the other.
template <std::size_t pixel>
void undoPaethWide(std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowByte = _mm_set1_epi16(0xFF);
    __m128i a = zero, c = zero;
    for (std::size_t i = 0; i + pixel <= bytes; i += pixel) {
        const __m128i raw = _mm_unpacklo_epi8(loadPixel<pixel>(row + i, i + 4 <= bytes), zero);
        const __m128i b = _mm_unpacklo_epi8(loadPixel<pixel>(above + i, i + 4 <= bytes), zero);
        const __m128i towardB = _mm_sub_epi16(b, c);
        const __m128i pa = _mm_max_epi16(towardB, _mm_sub_epi16(c, b));
        const __m128i towardA = _mm_sub_epi16(a, c), awayA = _mm_sub_epi16(c, a);
        const __m128i pb = _mm_max_epi16(towardA, awayA);
        const __m128i pc = _mm_max_epi16(_mm_add_epi16(towardA, towardB), _mm_sub_epi16(awayA, towardB));
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i bOrC = choose(_mm_cmpgt_epi16(pb, pc), c, b);
        a = _mm_and_si128(_mm_add_epi16(choose(notA, bOrC, a), raw), lowByte);
        storePixel<pixel>(row + i, _mm_packus_epi16(a, zero));
        c = b;
    }
}

#endif

// Whether a row of these pixels is undone a pixel to a register.
template <std::size_t pixel>
constexpr bool wide = pixel == 3 || pixel == 4;

template <std::size_t pixel>
void sub(std::uint8_t* row, std::size_t bytes) {
#if defined(__SSE2__)
    if constexpr (wide<pixel>)
        return undoSubWide<pixel>(row, bytes);
#endif
    undoSub<pixel>(row, bytes);
}

template <std::size_t pixel>
void average(std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
#if defined(__SSE2__)
    if constexpr (wide<pixel>)
        return undoAverageWide<pixel>(row, above, bytes);
#endif
    undoAverage<pixel>(row, above, bytes);
}

template <std::size_t pixel>
void paeth(std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
#if defined(__SSE2__)
    if constexpr (wide<pixel>)
        return undoPaethWide<pixel>(row, above, bytes);
#endif
    undoPaeth<pixel>(row, above, bytes);
}

template <std::size_t pixel>
bool undo(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t bytes) {
    switch (filter) {
    case 0:
        return true;
    case 1:
        sub<pixel>(row, bytes);
        return true;
    case 2:
        undoUp(row, above, bytes);
        return true;
    case 3:
        average<pixel>(row, above, bytes);
        return true;
    case 4:
        paeth<pixel>(row, above, bytes);
        return true;
    default:
        return false;
    }
}

} // namespace

bool unfilterPngRow(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* above, std::size_t bytes,
                    std::size_t pixelBytes) {
    switch (pixelBytes) {
    case 1:
        return undo<1>(filter, row, above, bytes);
    case 2:
        return undo<2>(filter, row, above, bytes);
    case 3:
        return undo<3>(filter, row, above, bytes);
    case 4:
        return undo<4>(filter, row, above, bytes);
    case 6:
        return undo<6>(filter, row, above, bytes);
    case 8:
        return undo<8>(filter, row, above, bytes);
    default:
        return false;
    }
}
