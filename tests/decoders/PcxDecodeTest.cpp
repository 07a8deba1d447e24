#include "picture/decode/DecodePcx.h"
#include "tests/decoders/DecoderChecks.h"
#include "tests/fixtures/DirtyHeap.h"

namespace {

// Palette8 pixels looked up in the palette, as 0x00RRGGBB.
std::uint32_t paletteColourAt(const DecodedPicture& p, int x, int y) {
    return p.palette[p.pixels[static_cast<std::size_t>(y * p.width + x)]];
}

bool monoAt(const DecodedPicture& p, int x, int y) {
    const std::size_t stride = (static_cast<std::size_t>(p.width) + 7) / 8;
    return (p.pixels[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
}

TEST(Pcx8, RoundTripsThroughItsColourTable) {
    for (const PcxOptions& options : {PcxOptions{}, PcxOptions{true, 6, true, 5}, PcxOptions{true, 0, false, 0}}) {
        for (int width : {1, 2, 7, 50}) {
            const RgbImage image = patternImage(width, 9, 200);
            const auto picture = decodePcx(writePcx8(image, options));
            ASSERT_TRUE(picture) << width;
            ASSERT_EQ(picture->form, PixelForm::Palette8);
            ASSERT_EQ(picture->width, width);
            ASSERT_EQ(picture->height, 9);
            ASSERT_EQ(picture->pixels.size(), static_cast<std::size_t>(width) * 9);
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < width; ++x) ASSERT_EQ(paletteColourAt(*picture, x, y), pixelAt(image, x, y));
        }
    }
}

// A 32 x 32 PCX of 150 colours with no colour table: every index is below 0xC0 and no
// two neighbours are equal, so each is written as itself: the file is the 128-byte
// header and 1024 pixel bytes.
ByteBlock pcxWithoutTable() { return writePcx8(patternImage(32, 32, 150), PcxOptions{false, 0, true, 5}); }

constexpr std::size_t tableSize = 768;

// With no 0x0C after the pixel data nor 769 bytes from the end, the colours are a grey
// ramp, in a file too small to hold a table and in files large enough to.
TEST(Pcx8, WithoutAColourTableTheColoursAreAGreyRamp) {
    ByteBlock trailing = pcxWithoutTable();
    trailing.insert(trailing.end(), 800, std::uint8_t{0x55});
    const struct {
        const char* what;
        ByteBlock bytes;
    } cases[] = {
        {"a file of 4 x 4 pixels", writePcx8(patternImage(4, 4, 3), PcxOptions{false, 0, true, 5})},
        {"pixel data to the end of the file", pcxWithoutTable()},
        {"800 bytes after the pixel data", trailing},
    };
    for (const auto& c : cases) {
        if (c.bytes.size() > tableSize) {
            ASSERT_GE(c.bytes.size(), 128 + 1 + tableSize) << c.what;
            ASSERT_NE(c.bytes[c.bytes.size() - tableSize - 1], 0x0C) << c.what;
        }
        const auto picture = decodePcx(c.bytes);
        ASSERT_TRUE(picture) << c.what;
        for (std::uint32_t i = 0; i < 256; ++i) ASSERT_EQ(picture->palette[i], i * 0x010101u) << c.what << ": " << i;
    }
}

// With no table right after the pixel data, a 0x0C 769 bytes from the end makes the
// last 768 bytes the colours, even where those bytes are pixel data; in a file of 897
// bytes that 0x0C is the first byte after the header.
TEST(Pcx8, A0x0CSevenHundredSixtyNineBytesFromTheEndStartsTheTable) {
    ASSERT_EQ(pcxWithoutTable().size(), 128u + 1024u);
    for (std::size_t size : {std::size_t{128 + 1024}, std::size_t{128 + 1 + tableSize}}) {
        ByteBlock bytes = pcxWithoutTable();
        bytes.resize(size);
        bytes[size - tableSize - 1] = 0x0C;
        const auto picture = decodePcx(bytes);
        ASSERT_TRUE(picture) << size;
        const std::uint8_t* table = bytes.data() + size - tableSize;
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint32_t colour =
                std::uint32_t{table[3 * i]} << 16 | std::uint32_t{table[3 * i + 1]} << 8 | table[3 * i + 2];
            ASSERT_EQ(picture->palette[i], colour) << size << ": " << i;
        }
    }
}

// Bytes between the pixel data and the 0x0C table: the table is found as the file's
// last 769 bytes instead, whatever the size of the gap.
TEST(Pcx8, AColourTableAfterAGapIsTheFilesLast769Bytes) {
    const RgbImage image = patternImage(7, 5, 30);
    const ByteBlock plain = writePcx8(image);
    for (std::size_t gap : {1u, 2u, 3u, 768u, 769u, 1000u}) {
        ByteBlock bytes = plain;
        bytes.insert(bytes.end() - 769, gap, std::uint8_t{0x55});
        const auto picture = decodePcx(bytes);
        ASSERT_TRUE(picture) << gap;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(paletteColourAt(*picture, x, y), pixelAt(image, x, y)) << gap << ": " << x << "," << y;
    }
}

TEST(PcxMono, OneIsWhiteAndZeroBlack) {
    RgbImage image = solidImage(11, 3, 0, 0, 0);
    for (int x = 0; x < 11; x += 3) std::fill_n(image.rgb.begin() + (11 + x) * 3, 3, 255);
    const auto picture = decodePcx(writePcxMono(image), PictureFormat::PcxMono);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->form, PixelForm::Mono1);
    EXPECT_EQ(picture->format, PictureFormat::PcxMono);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 11; ++x) EXPECT_EQ(monoAt(*picture, x, y), y == 1 && x % 3 == 0) << x << "," << y;
}

// Header, then raw run-coded bytes: 3x2 pixels, 4 bytes per line.
ByteBlock handMadePcx(std::initializer_list<std::uint8_t> data) {
    ByteBlock b(128, 0);
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    putLe16(b, 8, 2);  // xmax
    putLe16(b, 10, 1); // ymax
    b[65] = 1;
    putLe16(b, 66, 4);
    for (std::uint8_t v : data) b.push_back(v);
    return b;
}

TEST(PcxRuns, RunPastARowEndCarriesOnIntoTheNextRow) {
    // 6 x 7, then 2 x 9: row 0 = 7 7 7 (7 dropped), row 1 = 7 7 9 (9 dropped).
    const auto picture = decodePcx(handMadePcx({0xC6, 7, 0xC2, 9}));
    ASSERT_TRUE(picture);
    EXPECT_EQ(ByteBlock(picture->pixels.begin(), picture->pixels.end()), (std::vector<std::uint8_t>{7, 7, 7, 7, 7, 9}));
}

TEST(PcxRuns, RunPastThePictureEndIsDroppedAndShortDataLeavesIndexZero) {
    const auto longRun = decodePcx(handMadePcx({0xFF, 5}));
    ASSERT_TRUE(longRun);
    EXPECT_EQ(ByteBlock(longRun->pixels.begin(), longRun->pixels.end()), (std::vector<std::uint8_t>(6, 5)));
    const auto shortData = decodePcx(handMadePcx({0xC3, 4, 0xC1}));
    ASSERT_TRUE(shortData);
    EXPECT_EQ(ByteBlock(shortData->pixels.begin(), shortData->pixels.end()), (std::vector<std::uint8_t>{4, 4, 4, 0, 0, 0}));
}

// Data that ends early leaves the rest of the picture index 0 (black for mono), also
// where the memory handed to the pixels held other bytes before.
TEST(PcxRuns, ShortDataLeavesTheRestZeroOnReusedMemory) {
    for (const int bits : {8, 1}) {
        ByteBlock pcx(128, 0);
        pcx[0] = 0x0A;
        pcx[1] = 5;
        pcx[2] = 1;
        pcx[3] = static_cast<std::uint8_t>(bits);
        putLe16(pcx, 8, 63);  // 64 x 64
        putLe16(pcx, 10, 63);
        pcx[65] = 1;
        const std::size_t rowBytes = bits == 8 ? 64 : 8;
        putLe16(pcx, 66, static_cast<unsigned>(rowBytes));
        for (const int v : {0xFF, 0x3F, 0xC1, 0x3F}) pcx.push_back(static_cast<std::uint8_t>(v)); // 64 bytes of 0x3F: one row, or eight mono rows
        dirtyFreedHeap(rowBytes * 64, 0xA5);
        const auto picture = decodePcx(pcx, bits == 8 ? PictureFormat::Pcx8 : PictureFormat::PcxMono);
        ASSERT_TRUE(picture) << bits;
        ByteBlock expected(rowBytes * 64, 0);
        std::fill_n(expected.begin(), 64, std::uint8_t{0x3F});
        EXPECT_EQ(ByteBlock(picture->pixels.begin(), picture->pixels.end()), expected) << bits;
    }
}

TEST(PcxRuns, ByteC0IsOneLiteralPixelNotARun) {
    // Read as a literal, 0xC0 is pixel (2, 0) and the run of one 5 fills the dropped
    // fourth byte; read as a run of length 0 it would swallow the 0xC1 and leave 5 at (2, 0).
    const auto picture = decodePcx(handMadePcx({0xC2, 4, 0xC0, 0xC1, 5, 1, 2, 0xC0, 9}));
    ASSERT_TRUE(picture);
    EXPECT_EQ(ByteBlock(picture->pixels.begin(), picture->pixels.end()), (std::vector<std::uint8_t>{4, 4, 0xC0, 1, 2, 0xC0}));
}

// How many codes of an 8-bit PCX's pixel data are the literal byte 0xC0.
int literalC0Count(const ByteBlock& pcx) {
    int count = 0;
    for (std::size_t at = 128; at < pcx.size() - 769; at += pcx[at] > 0xC0 ? 2 : 1) count += pcx[at] == 0xC0;
    return count;
}

TEST(Pcx8, PicturesWithLiteralC0AndAnOriginOtherThanZeroRoundTrip) {
    // 256 colours, every pixel unlike its neighbours: palette index 0xC0 stands alone.
    const RgbImage image = patternImage(40, 20, 256);
    const struct {
        const char* what;
        PcxOptions options;
    } cases[] = {
        {"literal 0xC0", {.literalC0 = true}},
        {"xmin 300, ymin 0", {.xmin = 300}},
        {"xmin 0, ymin 65000", {.ymin = 65000}},
        {"xmin 7, ymin 9, literal 0xC0", {.literalC0 = true, .xmin = 7, .ymin = 9}},
    };
    for (const auto& c : cases) {
        const ByteBlock bytes = writePcx8(image, c.options);
        EXPECT_EQ(literalC0Count(bytes) > 0, c.options.literalC0) << c.what;
        const auto picture = decodePcx(bytes);
        ASSERT_TRUE(picture) << c.what;
        ASSERT_TRUE(consistentPicture(*picture)) << c.what;
        ASSERT_EQ(picture->width, 40) << c.what;
        ASSERT_EQ(picture->height, 20) << c.what;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) ASSERT_EQ(paletteColourAt(*picture, x, y), pixelAt(image, x, y)) << c.what;
    }
}

TEST(PcxHeader, LayoutsWeCannotShowAndDamagedHeadersFail) {
    const ByteBlock good = writePcx8(patternImage(6, 4, 5));
    ASSERT_TRUE(decodePcx(good));
    const struct {
        const char* what;
        std::size_t at;
        unsigned value;
        bool word;
    } cases[] = {
        {"manufacturer", 0, 9, false}, {"version 6", 1, 6, false}, {"encoding 0", 2, 0, false},
        {"4 bits", 3, 4, false},       {"3 planes", 65, 3, false}, {"xmin > xmax", 4, 7, true},
        {"ymin > ymax", 6, 4, true},   {"bytes per line too small", 66, 5, true},
    };
    for (const auto& c : cases) {
        ByteBlock bad = good;
        if (c.word) putLe16(bad, c.at, c.value);
        else bad[c.at] = static_cast<std::uint8_t>(c.value);
        EXPECT_FALSE(decodePcx(bad)) << c.what;
    }
    EXPECT_FALSE(decodePcx(ByteView(good).first(128)));
}

}  // namespace
