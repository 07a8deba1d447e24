// Checked sizes at the decode limit and where a 32-bit size_t would wrap: each case
// below whose product or sum is taken modulo 2^32 comes out small enough to pass a
// check made after the arithmetic, so a 32-bit build that lost the wide arithmetic
// would take it. Run on 32-bit x86 as well (scripts/build.sh i386).
#include "bytes/CheckedSize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr std::int64_t limit = static_cast<std::int64_t>(maxDecodedBytes);
constexpr std::int64_t twoTo32 = std::int64_t{1} << 32;

// The product modulo 2^32, as a 32-bit size_t would hold it.
constexpr std::uint64_t wrapped32(std::int64_t a, std::int64_t b, std::int64_t c) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b) *
                                      static_cast<std::uint64_t>(c));
}

TEST(CheckedSize, TheLimitIsTakenAndOneByteMoreIsNot) {
    static_assert(maxDecodedBytes == 256u * 1024 * 1024);
    const struct {
        std::int64_t a, b, c;
        std::optional<std::size_t> size;
    } cases[] = {
        {limit, 1, 1, static_cast<std::size_t>(limit)},
        {limit + 1, 1, 1, std::nullopt},
        {1, 1, limit + 1, std::nullopt},
        {8192, 8192, 4, static_cast<std::size_t>(limit)},        // the largest square at 4 bytes a pixel
        {8192, 8193, 4, std::nullopt},
        {16384, 16384, 1, static_cast<std::size_t>(limit)},
        {16384, 16385, 1, std::nullopt},
        {limit / 3, 1, 3, static_cast<std::size_t>(limit / 3 * 3)},  // 3 bytes a pixel, just under
        {limit / 3 + 1, 1, 3, std::nullopt},
        {0, 0, 0, std::size_t{0}},
        {0, limit, 4, std::size_t{0}},
        {-1, 1, 1, std::nullopt},
        {1, -1, 1, std::nullopt},
        {1, 1, -1, std::nullopt},
        {-65536, -65536, 1, std::nullopt},  // a positive product of negative factors
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkedSize(c.a, c.b, c.c), c.size) << c.a << " x " << c.b << " x " << c.c;
}

TEST(CheckedSize, ProductsThatWrapA32BitSizeAreRefused) {
    const struct {
        std::int64_t a, b, c;
    } cases[] = {
        {65536, 65536, 1},           // 2^32: wraps to 0
        {65536, 65536, 4},           // 2^34: wraps to 0
        {65537, 65537, 1},           // wraps to 131073
        {0x10000, 0x10001, 4},       // wraps to 2^18
        {0x40000001, 4, 1},          // a 32-bit row of 4 bytes a pixel: wraps to 4
        {0x55555556, 3, 1},          // 3 bytes a pixel: wraps to 2
        {twoTo32 + 1, 1, 1},         // a factor a 32-bit size_t would cut to 1
        {1, twoTo32, 3},             // cut to 0
        {0x7FFFFFFF, 0x7FFFFFFF, 4}, // the largest int32 sides
        {0x100000, 0x1000, 0x1001},  // 2^32 x 4097: wraps to 0
    };
    for (const auto& c : cases) {
        EXPECT_LE(wrapped32(c.a, c.b, c.c), maxDecodedBytes) << "not a wrapping case";
        EXPECT_EQ(checkedSize(c.a, c.b, c.c), std::nullopt) << c.a << " x " << c.b << " x " << c.c;
    }
}

TEST(CheckedStride, RowsArePaddedAndTheirBitsChecked) {
    const struct {
        std::int64_t width;
        int bits, align;
        std::optional<std::size_t> stride;
    } cases[] = {
        {1, 1, 4, 4},
        {33, 1, 4, 8},
        {3, 24, 4, 12},
        {5, 4, 1, 3},
        {limit, 1, 4, static_cast<std::size_t>(limit / 8)},   // a row of exactly the limit in bits
        {limit / 32, 32, 4, static_cast<std::size_t>(limit / 8)},
        {limit + 1, 1, 4, std::nullopt},
        {limit / 32 + 1, 32, 4, std::nullopt},
        {0x40000001, 32, 4, std::nullopt},  // bits wrap a 32-bit size to 32
        {twoTo32 + 8, 1, 1, std::nullopt},  // cut to 8 by a 32-bit size
        {0, 24, 4, std::size_t{0}},
        {-1, 8, 4, std::nullopt},
        {4, 8, 0, std::nullopt},
        {4, 8, -4, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkedStride(c.width, c.bits, c.align), c.stride)
            << c.width << " pixels at " << c.bits << " bits, aligned to " << c.align;
}

TEST(CheckedRange, OffsetsAndLengthsThatWrapA32BitSizeAreRefused) {
    const std::vector<std::uint8_t> bytes(100, 0x5A);
    const ByteView view(bytes);
    const struct {
        std::uint64_t offset, length;
        bool inside;
    } cases[] = {
        {0, 100, true},
        {90, 10, true},
        {100, 0, true},  // the empty range at the end
        {90, 11, false},
        {101, 0, false},
        {0, 101, false},
        {50, 0xFFFFFFF0, false},           // 50 + length wraps 32 bits to 34
        {0xFFFFFFF0, 0x20, false},         // wraps to 16
        {0xFFFFFFFF, 1, false},            // wraps to 0
        {twoTo32 + 10, 10, false},         // an offset a 32-bit size cuts to 10
        {10, twoTo32 + 10, false},         // a length cut to 10
        {twoTo32, 0, false},
        {UINT64_MAX, 1, false},
        {1, UINT64_MAX, false},
    };
    for (const auto& c : cases) {
        const auto range = checkedRange(view, c.offset, c.length);
        ASSERT_EQ(range.has_value(), c.inside) << c.offset << " + " << c.length;
        if (range) {
            EXPECT_EQ(range->data(), bytes.data() + c.offset);
            EXPECT_EQ(range->size(), c.length);
        }
    }
}

}  // namespace
