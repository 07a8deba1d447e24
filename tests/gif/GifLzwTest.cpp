// The LZW decoder against the fixtures' encoder, and code streams no encoder writes.
#include "picture/decode/GifLzw.h"
#include "tests/gif/GifChecks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct Decoded {
    std::vector<std::uint8_t> pixels;
    std::size_t count = 0;
};

// Decodes with the slack the decoder asks for after both the codes and the output.
Decoded decode(ByteBlock codes, int minimumCodeSize, std::size_t capacity) {
    const std::size_t size = codes.size();
    codes.resize(size + lzwSlack, 0);
    Decoded d;
    d.pixels.assign(capacity + lzwSlack, 0xEE);
    d.count = decodeLzw(ByteView(codes).first(size), minimumCodeSize, d.pixels.data(), capacity);
    d.pixels.resize(d.count);
    return d;
}

std::vector<std::uint8_t> noise(std::size_t n, int colours, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& p : v)
        p = static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours));
    return v;
}

// Runs of random lengths: long strings, and codes copied from just behind themselves.
std::vector<std::uint8_t> runs(std::size_t n, int colours, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> v;
    while (v.size() < n)
        v.insert(v.end(), random() % 300,
                 static_cast<std::uint8_t>(random() % static_cast<unsigned>(colours)));
    v.resize(n);
    return v;
}

// Packs codes of the given widths, least significant bit first.
ByteBlock pack(const std::vector<std::pair<unsigned, unsigned>>& codes) {
    ByteBlock out;
    std::uint64_t bits = 0;
    unsigned count = 0;
    for (auto [code, width] : codes) {
        bits |= static_cast<std::uint64_t>(code) << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8)
            out.push_back(static_cast<std::uint8_t>(bits));
    }
    if (count > 0)
        out.push_back(static_cast<std::uint8_t>(bits));
    return out;
}

struct RoundTrip {
    std::string name;
    std::vector<std::uint8_t> pixels;
    int codeSize;
};

class LzwRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(LzwRoundTrip, DecodesWhatTheEncoderWrote) {
    const RoundTrip& c = GetParam();
    const Decoded d = decode(encodeGifLzw(c.pixels, c.codeSize), c.codeSize, c.pixels.size());
    ASSERT_EQ(d.count, c.pixels.size());
    EXPECT_EQ(d.pixels, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, LzwRoundTrip,
    testing::Values(RoundTrip{"one_pixel", {3}, 2}, RoundTrip{"two_colours", noise(5000, 2, 1), 2},
                    RoundTrip{"sixteen_colours", noise(20000, 16, 2), 4},
                    // 256 colours of noise fill the 4096-entry table many times over.
                    RoundTrip{"full_tables", noise(200000, 256, 3), 8},
                    RoundTrip{"long_runs", runs(300000, 4, 4), 2},
                    RoundTrip{"one_colour", std::vector<std::uint8_t>(100000, 7), 8},
                    RoundTrip{"code_size_eleven", noise(30000, 256, 5), 11}),
    CaseName());

TEST(Lzw, StopsWhenTheOutputIsFull) {
    const std::vector<std::uint8_t> pixels = runs(10000, 3, 9);
    const Decoded d = decode(encodeGifLzw(pixels, 2), 2, 4321);
    ASSERT_EQ(d.count, 4321u);
    EXPECT_TRUE(std::equal(d.pixels.begin(), d.pixels.end(), pixels.begin()));
}

TEST(Lzw, CodesThatRunOutGiveWhatCameBefore) {
    const std::vector<std::uint8_t> pixels = noise(3000, 16, 7);
    ByteBlock codes = encodeGifLzw(pixels, 4);
    codes.resize(codes.size() / 2);
    const Decoded d = decode(codes, 4, pixels.size());
    ASSERT_GT(d.count, 1000u);
    ASSERT_LT(d.count, pixels.size());
    EXPECT_TRUE(std::equal(d.pixels.begin(), d.pixels.end(), pixels.begin()));
}

struct BadCodes {
    std::string name;
    std::vector<std::pair<unsigned, unsigned>> codes; // (code, width), code size 2
    std::vector<std::uint8_t> expected;
};

class LzwBadCodes : public testing::TestWithParam<BadCodes> {};

TEST_P(LzwBadCodes, EndTheImageAfterThePixelsBefore) {
    const BadCodes& c = GetParam();
    const Decoded d = decode(pack(c.codes), 2, 100);
    EXPECT_EQ(d.pixels, c.expected);
}

// Code size 2: literals 0..3, clear 4, end 5, first entry 6; codes 3 bits wide.
INSTANTIATE_TEST_SUITE_P(
    Tables, LzwBadCodes,
    testing::Values(
        // 1, 2 add entry 6 = "1 2"; 6 adds 7 = "2 1" and widens the codes to 4 bits;
        // 7 adds 8 = "1 2 2"; 9 is the entry being added ("2 1 2"); 11 lies beyond.
        BadCodes{"beyond_the_table",
                 {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {7, 4}, {9, 4}, {11, 4}, {1, 4}},
                 {1, 2, 1, 2, 2, 1, 2, 1, 2}},
        BadCodes{"first_code_not_literal", {{4, 3}, {6, 3}, {1, 3}}, {}},
        BadCodes{"after_a_clear", {{4, 3}, {1, 3}, {4, 3}, {6, 3}}, {1}},
        BadCodes{"end_code", {{4, 3}, {3, 3}, {5, 3}, {1, 3}}, {3}},
        BadCodes{"no_clear_first", {{2, 3}, {2, 3}, {6, 3}, {5, 3}}, {2, 2, 2, 2}}),
    CaseName());

TEST(Lzw, CodeSizesOutsideTheRangeDecodeNothing) {
    const ByteBlock codes = encodeGifLzw(noise(100, 4, 1), 2);
    for (int size : {0, 1, 12, 13, 255})
        EXPECT_EQ(decode(codes, size, 100).count, 0u) << size;
}

} // namespace
