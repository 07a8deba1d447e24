#include "picture/decode/DecodeBmp.h"
#include "tests/decoders/DecoderChecks.h"

namespace {

struct BmpCase {
    int bits;
    bool topDown;
    int width;
};

void PrintTo(const BmpCase& c, std::ostream* out) {
    *out << c.bits << " bits, " << (c.topDown ? "top-down" : "bottom-up") << ", width " << c.width;
}

class BmpRoundTrip : public ::testing::TestWithParam<BmpCase> {};

// Every depth, both row orders, widths that need 0..3 padding bytes and several
// pixels per byte ending mid-byte.
TEST_P(BmpRoundTrip, DecodesTheWrittenPixelsUpright) {
    const BmpCase c = GetParam();
    const int colours = c.bits <= 8 ? 1 << c.bits : 0;
    const RgbImage image = patternImage(c.width, 7, colours);
    const auto picture = decodeBmp(writeBmp(image, c.bits, c.topDown));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format, PictureFormat::Bmp);
    EXPECT_TRUE(sameRgb(*picture, image));
}

std::vector<BmpCase> bmpCases() {
    std::vector<BmpCase> cases;
    for (int bits : {1, 4, 8, 24, 32})
        for (bool topDown : {false, true})
            for (int width : {1, 3, 6, 13, 33}) cases.push_back({bits, topDown, width});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllDepths, BmpRoundTrip, ::testing::ValuesIn(bmpCases()), [](const auto& testInfo) {
    return std::to_string(testInfo.param.bits) + "bits" + (testInfo.param.topDown ? "TopDown" : "BottomUp") + "Width" +
           std::to_string(testInfo.param.width);
});

// 8-bit pictures of 4 MiB of output and more take another way to write their rows;
// odd widths start most rows off a 16-byte boundary.
TEST(BmpLarge8Bit, DecodesTheWrittenPixelsUpright) {
    for (int width : {1201, 1216}) {
        const RgbImage image = patternImage(width, 1200, 256);
        for (bool topDown : {false, true}) {
            const auto picture = decodeBmp(writeBmp(image, 8, topDown));
            ASSERT_TRUE(picture);
            EXPECT_TRUE(sameRgb(*picture, image)) << "width " << width << (topDown ? " top-down" : " bottom-up");
        }
    }
}

// An 8-bit BMP with a short colour table (used colours 2), its data placed after a
// gap, whose pixels index entries 0, 1 and 200 (past the table: black).
ByteBlock shortTableBmp(std::uint32_t usedColours, std::uint32_t dataOffset) {
    ByteBlock b(dataOffset + 4, 0);
    b[0] = 'B';
    b[1] = 'M';
    putLe32(b, 10, dataOffset);
    putLe32(b, 14, 40);
    putLe32(b, 18, 3);
    putLe32(b, 22, 1);
    putLe16(b, 26, 1);
    putLe16(b, 28, 8);
    putLe32(b, 46, usedColours);
    const std::uint8_t table[] = {0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0};
    std::copy(std::begin(table), std::end(table), b.begin() + 54);
    b[dataOffset] = 0;
    b[dataOffset + 1] = 1;
    b[dataOffset + 2] = 200;
    return b;
}

TEST(BmpColourTable, UsedColoursSizeTheTableAndIndicesPastItAreBlack) {
    const auto picture = decodeBmp(shortTableBmp(2, 54 + 8 + 10));
    ASSERT_TRUE(picture);
    EXPECT_EQ(rgbAt(*picture, 0, 0), 0x102030u);
    EXPECT_EQ(rgbAt(*picture, 1, 0), 0x405060u);
    EXPECT_EQ(rgbAt(*picture, 2, 0), 0x000000u);
}

TEST(BmpColourTable, DataOffsetInsideTheTableFails) {
    EXPECT_TRUE(decodeBmp(shortTableBmp(2, 54 + 8)));
    EXPECT_FALSE(decodeBmp(shortTableBmp(2, 54 + 7)));
    EXPECT_FALSE(decodeBmp(shortTableBmp(0, 54 + 8))); // 0 means 256 entries
}

// The colour table follows the information header whatever its kind: 40, 108 and 124
// bytes, at each palette depth.
TEST(BmpColourTable, FollowsAnInformationHeaderOfEachSize) {
    for (int bits : {1, 4, 8}) {
        for (int headerSize : {40, 108, 124}) {
            const RgbImage image = patternImage(13, 5, 1 << bits);
            const auto picture = decodeBmp(writeBmp(image, bits, false, headerSize));
            ASSERT_TRUE(picture) << bits << " bits, header " << headerSize;
            EXPECT_TRUE(sameRgb(*picture, image)) << bits << " bits, header " << headerSize;
        }
    }
}

// A size field that leaves no room for the table before the pixel data is not trusted
// when the table read from byte 54, as after a 40-byte header, ends at the pixel data.
TEST(BmpColourTable, ASizeFieldWithNoRoomForTheTableIsReadAsFortyBytes) {
    const RgbImage image = patternImage(6, 3, 256);
    for (std::uint32_t sizeField : {108u, 124u, 0xFFFFFFF0u}) {
        ByteBlock bytes = writeBmp(image, 8, false);
        putLe32(bytes, 14, sizeField);
        const auto picture = decodeBmp(bytes);
        ASSERT_TRUE(picture) << sizeField;
        EXPECT_TRUE(sameRgb(*picture, image)) << sizeField;
    }
}

// 4 bits, one row of four pixels, a 124-byte header and a colour table of 12 entries
// (index 9 red) between it and the pixel data; used colours as given.
ByteBlock twelveEntryBmp(std::uint32_t usedColours) {
    constexpr std::uint32_t dataOffset = 14 + 124 + 12 * 4; // 186
    ByteBlock b(dataOffset + 4, 0);
    b[0] = 'B';
    b[1] = 'M';
    putLe32(b, 2, static_cast<std::uint32_t>(b.size()));
    putLe32(b, 10, dataOffset);
    putLe32(b, 14, 124);
    putLe32(b, 18, 4);
    putLe32(b, 22, 1);
    putLe16(b, 26, 1);
    putLe16(b, 28, 4);
    putLe32(b, 46, usedColours);
    for (std::size_t i = 0; i < 12; ++i) // entry i: blue i, green 2i, red 3i
        putLe32(b, 138 + 4 * i, static_cast<std::uint32_t>((3 * i) << 16 | (2 * i) << 8 | i));
    putLe32(b, 138 + 4 * 9, 0x00FF0000u); // red
    b[dataOffset] = 0x91;                 // red, entry 1
    b[dataOffset + 1] = 0xB0;             // entry 11, entry 0
    return b;
}

// A table that fits neither after its header nor between byte 54 and the pixel data
// would be read from the middle of the header, in colours the file never held.
TEST(BmpColourTable, ATableWithRoomNeitherAfterItsHeaderNorAtByte54Fails) {
    const auto counted = decodeBmp(twelveEntryBmp(12));
    ASSERT_TRUE(counted);
    EXPECT_EQ(rgbAt(*counted, 0, 0), 0xFF0000u);
    EXPECT_EQ(rgbAt(*counted, 1, 0), 0x030201u);
    EXPECT_EQ(rgbAt(*counted, 2, 0), 0x21160Bu);
    EXPECT_EQ(rgbAt(*counted, 3, 0), 0x000000u);
    EXPECT_FALSE(decodeBmp(twelveEntryBmp(0))) << "0 means 16 entries, 4 more than there is room for";
    EXPECT_FALSE(decodeBmp(twelveEntryBmp(13)));
}

// The OS/2 headers of 12 and 16 bytes keep their fields elsewhere; any size below 40 is
// refused, even where the rest of the file reads like one with a 40-byte header.
TEST(BmpHeader, SizeFieldsBelowFortyFail) {
    const RgbImage image = patternImage(6, 3, 256);
    for (int bits : {8, 24}) {
        for (std::uint32_t sizeField : {0u, 12u, 16u, 39u}) {
            ByteBlock bytes = writeBmp(image, bits, false);
            putLe32(bytes, 14, sizeField);
            EXPECT_FALSE(decodeBmp(bytes)) << bits << " bits, size " << sizeField;
        }
        ByteBlock forty = writeBmp(image, bits, false);
        putLe32(forty, 14, 40);
        EXPECT_TRUE(decodeBmp(forty)) << bits << " bits";
    }
}

TEST(BmpHeader, UnsupportedOrDamagedHeadersFail) {
    const ByteBlock good = writeBmp(patternImage(4, 4), 24, false);
    ASSERT_TRUE(decodeBmp(good));
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool word;
    } cases[] = {
        {"16 bits", 28, 16, true},        {"0 bits", 28, 0, true},
        {"RLE8 compression", 30, 1, false}, {"bit fields", 30, 3, false},
        {"zero width", 18, 0, false},      {"zero height", 22, 0, false},
        {"offset below 54", 10, 53, false}, {"offset past the end", 10, 0xFFFFFFF0u, false},
        {"rows past the end", 22, 5, false}, {"huge width", 18, 0x7FFFFFFF, false},
    };
    for (const auto& c : cases) {
        ByteBlock bad = good;
        if (c.word) putLe16(bad, c.at, c.value);
        else putLe32(bad, c.at, c.value);
        EXPECT_FALSE(decodeBmp(bad)) << c.what;
    }
}

TEST(BmpHeader, NegativeWidthIsTakenAsItsAbsoluteValue) {
    const RgbImage image = patternImage(5, 2);
    ByteBlock bytes = writeBmp(image, 24, false);
    putLe32(bytes, 18, static_cast<std::uint32_t>(-5));
    const auto picture = decodeBmp(bytes);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(sameRgb(*picture, image));
}

TEST(BmpData, EveryCutOffFailsCleanlyButTheLastRowNeedsNoPadding) {
    const ByteBlock bytes = writeBmp(patternImage(5, 3), 24, false); // rows of 15 + 1 padding
    for (std::size_t size = 0; size < bytes.size() - 1; ++size)
        EXPECT_FALSE(decodeBmp(ByteView(bytes).first(size))) << size;
    EXPECT_TRUE(decodeBmp(ByteView(bytes).first(bytes.size() - 1)));
}

}  // namespace
