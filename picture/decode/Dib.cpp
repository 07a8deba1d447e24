#include "picture/decode/Dib.h"

#include "bytes/LittleEndian.h"

#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t opaque = 0xFF000000u;

// put(x, index) for each pixel of a row of 1- or 4-bit indices, packed from the top bit.
template <int bits, class Put>
void forEachPackedIndex(const std::uint8_t* src, std::size_t width, Put put) {
    constexpr std::size_t perByte = 8 / bits;
    constexpr unsigned mask = (1u << bits) - 1;
    for (std::size_t x = 0; x < width; ++x) {
        const auto shift = static_cast<unsigned>(8 - bits * static_cast<int>(1 + x % perByte));
        put(x, (src[x / perByte] >> shift) & mask);
    }
}

// A 5-bit channel widened to 8 bits, its top bits repeated below.
std::uint32_t widen5(unsigned v) {
    return (v << 3) | (v >> 2);
}

// 16 bits: x555 in a little-endian word, as 0x00RRGGBB.
std::uint32_t rgbOf555(const std::uint8_t* p) {
    const unsigned v = readU16(p);
    return (widen5((v >> 10) & 31) << 16) | (widen5((v >> 5) & 31) << 8) | widen5(v & 31);
}

void putRgb(std::uint8_t* dst, std::uint32_t rgb) {
    dst[0] = static_cast<std::uint8_t>(rgb >> 16);
    dst[1] = static_cast<std::uint8_t>(rgb >> 8);
    dst[2] = static_cast<std::uint8_t>(rgb);
}

// Each pixel but the last is stored as four bytes, the spare one overwritten by the
// next pixel; the row's last pixel is stored as three, so nothing lands past the row.
// Eight pixels a turn, with no check between them (the fold writes them out in full).
template <std::size_t... k>
void putPixels(const std::uint8_t* src, std::uint8_t* dst, const DibRgbTable& table, std::index_sequence<k...>) {
    (std::memcpy(dst + 3 * k, table[src[k]].data(), 4), ...);
}

void row8ToRgb(const std::uint8_t* src, std::uint8_t* dst, std::size_t width, const DibRgbTable& table) {
    if (width == 0)
        return;
    const std::size_t last = width - 1;
    std::size_t x = 0;
    for (; x + 8 <= last; x += 8, dst += 24)
        putPixels(src + x, dst, table, std::make_index_sequence<8>{});
    for (; x < last; ++x, dst += 3)
        std::memcpy(dst, table[src[x]].data(), 4);
    std::memcpy(dst, table[src[last]].data(), 3);
}

#if defined(__SSE2__)
[[gnu::always_inline]] inline std::uint64_t entryAt(const DibRgbTable& table, std::uint8_t index) {
    std::uint32_t v;
    std::memcpy(&v, table[index].data(), 4);
    return v;
}

// Eight pixels (24 bytes) as three little-endian words, built in registers.
[[gnu::always_inline]] inline void packEight(const std::uint8_t* src, const DibRgbTable& table, std::uint64_t* q) {
    const std::uint64_t t0 = entryAt(table, src[0]), t1 = entryAt(table, src[1]), t2 = entryAt(table, src[2]),
                        t3 = entryAt(table, src[3]), t4 = entryAt(table, src[4]), t5 = entryAt(table, src[5]),
                        t6 = entryAt(table, src[6]), t7 = entryAt(table, src[7]);
    q[0] = t0 | t1 << 24 | t2 << 48;
    q[1] = t2 >> 16 | t3 << 8 | t4 << 32 | t5 << 56;
    q[2] = t5 >> 8 | t6 << 16 | t7 << 40;
}

__m128i wordsOf(std::uint64_t low, std::uint64_t high) {
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// As row8ToRgb, but the 16-byte aligned middle of the row is written with streaming
// (non-temporal) stores, which skip reading the destination into the cache first.
// The caller ends a run of such rows with endStreamedRows().
void row8ToRgbStreamed(const std::uint8_t* src, std::uint8_t* dst, std::size_t width, const DibRgbTable& table) {
    std::size_t x = 0;
    for (; x < width && (reinterpret_cast<std::uintptr_t>(dst) & 15) != 0; ++x, dst += 3)
        std::memcpy(dst, table[src[x]].data(), 3);
    for (; x + 16 <= width; x += 16, dst += 48) {
        std::uint64_t q[6];
        packEight(src + x, table, q);
        packEight(src + x + 8, table, q + 3);
        auto* out = reinterpret_cast<__m128i*>(dst);
        _mm_stream_si128(out, wordsOf(q[0], q[1]));
        _mm_stream_si128(out + 1, wordsOf(q[2], q[3]));
        _mm_stream_si128(out + 2, wordsOf(q[4], q[5]));
    }
    row8ToRgb(src + x, dst, width - x, table);
}
#endif

// 24 and 32 bits: blue, green, red (and a fourth byte, left out) to red, green, blue.
template <std::size_t step>
void bgrToRgb(const std::uint8_t* src, std::uint8_t* dst, std::size_t width) {
    for (std::size_t x = 0; x < width; ++x, src += step, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
    }
}

} // namespace

std::uint64_t DibHeader::tableEntries() const {
    if (bits > 8)
        return 0;
    return usedColours != 0 ? usedColours : std::uint64_t{1} << bits;
}

std::optional<DibHeader> readDibHeader(ByteView header) {
    if (header.size() < dibHeaderMinSize)
        return std::nullopt;
    const std::uint8_t* h = header.data();
    return DibHeader{readU32(h),      readI32(h + 4),  readI32(h + 8),
                     readU16(h + 14), readU32(h + 16), readU32(h + 32)};
}

DibPalette readDibPalette(const std::uint8_t* table, std::size_t entries, int bits) {
    DibPalette palette;
    palette.argb.fill(opaque);
    const std::size_t reachable = std::size_t{1} << bits;
    for (std::size_t i = 0; i < entries && i < reachable && i < palette.rgb.size(); ++i) {
        const std::uint8_t* e = table + 4 * i;
        palette.rgb[i] = {e[2], e[1], e[0], 0};
        palette.argb[i] = opaque | (std::uint32_t{e[2]} << 16) | (std::uint32_t{e[1]} << 8) | e[0];
    }
    return palette;
}

DibRgbTable readDibRgbTable(const std::uint8_t* table, std::size_t entries, int bits) {
    DibRgbTable rgb{};
    const std::size_t reachable = std::size_t{1} << bits;
    for (std::size_t i = 0; i < entries && i < reachable && i < rgb.size(); ++i) {
        const std::uint8_t* e = table + 4 * i;
        rgb[i] = {e[2], e[1], e[0], 0};
    }
    return rgb;
}

void dibRowToRgb(const std::uint8_t* src, std::uint8_t* dst, std::size_t width, int bits,
                 const DibRgbTable& table, [[maybe_unused]] RowStores stores) {
    auto fromIndex = [&](std::size_t x, unsigned index) { std::memcpy(dst + 3 * x, table[index].data(), 3); };
    switch (bits) {
    case 1:
        forEachPackedIndex<1>(src, width, fromIndex);
        break;
    case 4:
        forEachPackedIndex<4>(src, width, fromIndex);
        break;
    case 8:
#if defined(__SSE2__)
        if (stores == RowStores::Streamed) {
            row8ToRgbStreamed(src, dst, width, table);
            break;
        }
#endif
        row8ToRgb(src, dst, width, table);
        break;
    case 16:
        for (std::size_t x = 0; x < width; ++x)
            putRgb(dst + 3 * x, rgbOf555(src + 2 * x));
        break;
    case 24:
        bgrToRgb<3>(src, dst, width);
        break;
    case 32:
        bgrToRgb<4>(src, dst, width);
        break;
    default:
        break;
    }
}

void dibRowToArgb(const std::uint8_t* src, std::uint32_t* dst, std::size_t width, int bits,
                  const DibPalette& palette) {
    auto fromIndex = [&](std::size_t x, unsigned index) { dst[x] = palette.argb[index]; };
    switch (bits) {
    case 1:
        forEachPackedIndex<1>(src, width, fromIndex);
        break;
    case 4:
        forEachPackedIndex<4>(src, width, fromIndex);
        break;
    case 8:
        for (std::size_t x = 0; x < width; ++x)
            dst[x] = palette.argb[src[x]];
        break;
    case 16:
        for (std::size_t x = 0; x < width; ++x)
            dst[x] = opaque | rgbOf555(src + 2 * x);
        break;
    case 24:
        for (std::size_t x = 0; x < width; ++x, src += 3)
            dst[x] = opaque | (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[1]} << 8) | src[0];
        break;
    case 32:
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(dst, src, width * 4); // blue, green, red, alpha is 0xAARRGGBB in memory
        } else {
            for (std::size_t x = 0; x < width; ++x)
                dst[x] = readU32(src + 4 * x);
        }
        break;
    default:
        break;
    }
}

void endStreamedRows() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}
