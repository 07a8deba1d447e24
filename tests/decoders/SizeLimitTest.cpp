// The decoders at the decode limit, and headers whose sizes wrap a 32-bit size_t.
// Each wrapping header below gives a size that, taken modulo 2^32, is small enough to
// pass a check made after the arithmetic: a 32-bit build that lost the wide arithmetic
// would allocate that little and write the declared picture past it. Run on 32-bit
// x86 as well (scripts/build.sh i386).
#include "bytes/CheckedSize.h"
#include "picture/decode/DecodeStill.h"
#include "tests/decoders/DecoderChecks.h"
#include "tests/fixtures/PngWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Stores v big-endian, as PNG does, most significant byte first: 0x40000001 becomes 40 00 00 01.
// The four bytes at `at` must already exist.
void putBe32(ByteBlock& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A PCX of one plane at 8 or 1 bits, every byte `value`, coded as runs of 63.
ByteBlock solidPcx(int width, int height, int bits, std::uint8_t value) {
    // Bits are rounded up to whole bytes: 65536 pixels at 1 bit give 8192 bytes, and 16384 at 8
    // bits give 16384.
    const auto rowBytes = static_cast<std::size_t>((width * bits + 7) / 8);
    ByteBlock pcx(128, 0);
    // The header gives a signature of 10, version 5, run coding 1, the bit depth, the window's
    // last column and row at 8 and 10, one plane at 65, and bytes a line at 66.
    pcx[0] = 10;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = static_cast<std::uint8_t>(bits);
    putLe16(pcx, 8, static_cast<unsigned>(width - 1));
    putLe16(pcx, 10, static_cast<unsigned>(height - 1));
    pcx[65] = 1;
    putLe16(pcx, 66, static_cast<unsigned>(rowBytes));
    // Each row needs at most rowBytes / 63 + 1 two-byte runs, plus 769 palette bytes. Reserving
    // that stops a file of hundreds of MiB from being regrown as it is built.
    pcx.reserve(128 + static_cast<std::size_t>(height) * (rowBytes / 63 + 1) * 2 + 769);
    for (int y = 0; y < height; ++y) {
        for (std::size_t left = rowBytes; left > 0;) {
            const std::size_t run = std::min<std::size_t>(left, 63);
            // The count sits in the low six bits under 0xC0, so no run may exceed 63. 16384 bytes
            // make 260 runs of 63 and one of 4.
            pcx.push_back(static_cast<std::uint8_t>(0xC0 | run));
            pcx.push_back(value);
            left -= run;
        }
    }
    // Only the 8-bit file gets a trailing palette: a 0x0C marker and 256 RGB entries. Only entry
    // `value` is set, which the test reads back as palette[0xA5].
    if (bits == 8) {
        pcx.push_back(0x0C);
        pcx.resize(pcx.size() + 768, 0);
        const std::size_t entry = pcx.size() - 768 + 3 * std::size_t{value};
        pcx[entry] = 0x12;
        pcx[entry + 1] = 0x34;
        pcx[entry + 2] = 0x56;
    }
    return pcx;
}

// A bottom-up 1-bit BMP whose every pixel is colour 1 of its table, 0x123456.
ByteBlock solidBmp1(std::uint32_t width, std::uint32_t height) {
    // Rows are padded to four bytes: 16384 one-bit pixels make 2048 bytes.
    const std::size_t stride = (width + 31) / 32 * 4;
    // 62 bytes: the 14-byte file header, the 40-byte info header, and two 4-byte colour entries.
    ByteBlock bmp(62, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    putLe32(bmp, 10, 62);
    putLe32(bmp, 14, 40);
    putLe32(bmp, 18, width);
    // A positive height makes the rows bottom-up.
    putLe32(bmp, 22, height);
    putLe16(bmp, 26, 1);
    putLe16(bmp, 28, 1);
    putLe32(bmp, 46, 2);
    // Colour 1 is stored blue, green, red; colour 0 stays zero.
    bmp[58] = 0x56;
    bmp[59] = 0x34;
    bmp[60] = 0x12;
    // The pixel bytes are all 0xFF, so every bit selects colour 1.
    bmp.resize(62 + stride * height, 0xFF);
    // The file size is written only once the pixel data is appended.
    putLe32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
    return bmp;
}

// 8-bit PCX: 16384 x 16384 is the limit exactly; 1-bit: 65536 (the widest a PCX holds)
// x 32768. One row more fails, its data all there.
TEST(DecodeLimit, PcxOfExactlyTheLimitDecodesAndOneRowMoreFails) {
    const struct {
        int width, height, bits;
        PictureFormat format;
    } cases[] = {{16384, 16384, 8, PictureFormat::Pcx8}, {65536, 32768, 1, PictureFormat::PcxMono}};
    for (const auto& c : cases) {
        // 16384 x 16384 and 8192 x 32768 bytes are both 2^28, and the assert ties that product to
        // maxDecodedBytes.
        const std::uint64_t rowBytes = static_cast<std::uint64_t>(c.width * c.bits / 8);
        ASSERT_EQ(rowBytes * static_cast<std::uint64_t>(c.height), maxDecodedBytes);
        const auto picture = decodeStillPicture(c.format, solidPcx(c.width, c.height, c.bits, 0xA5));
        ASSERT_TRUE(picture) << c.width << " x " << c.height << " at " << c.bits << " bits";
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
        // Both cases hold exactly the limit, so the 1-bit picture stays packed at 8192 bytes a row
        // rather than one byte a pixel.
        ASSERT_EQ(picture->pixels.size(), maxDecodedBytes);
        EXPECT_EQ(picture->pixels.front(), 0xA5);
        EXPECT_EQ(picture->pixels[picture->pixels.size() / 2], 0xA5);
        EXPECT_EQ(picture->pixels.back(), 0xA5);
        if (c.bits == 8) {
            EXPECT_EQ(picture->palette[0xA5], 0x123456u);
        }
        // The taller file has full data for every row, so only the size check can reject it.
        EXPECT_FALSE(decodeStillPicture(c.format, solidPcx(c.width, c.height + 1, c.bits, 0xA5)))
            << c.width << " x " << c.height + 1 << " at " << c.bits << " bits";
    }
}

// Three bytes a pixel cannot meet the limit exactly: 16384 x 5461 x 3 is the most rows
// of that width under it, 16 KiB short; 5462 rows are 32 KiB past.
TEST(DecodeLimit, BmpOfTheMostRowsUnderTheLimitDecodesAndOneRowMoreFails) {
    constexpr std::uint32_t width = 16384;
    constexpr auto height = static_cast<std::uint32_t>(maxDecodedBytes / (width * 3));
    static_assert(std::uint64_t{width} * height * 3 <= maxDecodedBytes);
    static_assert(std::uint64_t{width} * (height + 1) * 3 > maxDecodedBytes);
    const auto picture = decodeStillPicture(PictureFormat::Bmp, solidBmp1(width, height));
    ASSERT_TRUE(picture);
    // The file holds 1 bit a pixel, about 11 MB, but it decodes to 3 bytes a pixel; the limit
    // applies to that decoded size.
    ASSERT_EQ(picture->pixels.size(), std::size_t{width} * height * 3);
    EXPECT_EQ(rgbAt(*picture, 0, 0), 0x123456u);
    EXPECT_EQ(rgbAt(*picture, width - 1, height - 1), 0x123456u);
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Bmp, solidBmp1(width, height + 1)));
}

// One header whose declared size wraps a 32-bit size_t, with the format it is decoded as and a
// description.
struct Wrapping {
    std::string what;
    PictureFormat format;
    ByteBlock bytes;
};

// Each case starts from a valid 2 x 2 BMP and overwrites only the width (18), the height (22) and,
// when given, the data offset (10). For example, 0x55555556 x 3 is 0x100000002, which wraps to 2.
std::vector<Wrapping> bmpsThatWrap() {
    const auto bmp = [](int bits, std::uint32_t width, std::uint32_t height, std::uint32_t dataOffset = 0) {
        ByteBlock b = writeBmp(solidImage(2, 2, 1, 2, 3), bits, false);
        putLe32(b, 18, width);
        putLe32(b, 22, height);
        if (dataOffset != 0) putLe32(b, 10, dataOffset);
        return b;
    };
    return {
        {"BMP 65536 x 65536 x 3 bytes (wraps to 0)", PictureFormat::Bmp, bmp(24, 65536, 65536)},
        {"BMP 0x55555556 x 1 x 3 bytes (wraps to 2)", PictureFormat::Bmp, bmp(24, 0x55555556, 1)},
        {"BMP 1 x 0x55555556 x 3 bytes (wraps to 2)", PictureFormat::Bmp, bmp(24, 1, 0x55555556)},
        {"BMP row of 0x40000001 x 32 bits (wraps to 4 bytes)", PictureFormat::Bmp, bmp(32, 0x40000001, 1)},
        {"BMP data at 0xFFFFFFF8, 14 bytes (wraps to 6)", PictureFormat::Bmp, bmp(24, 2, 2, 0xFFFFFFF8)},
    };
}

// Changes the first directory entry's byte count (14) and offset (18), and the DIB's width and
// height at 22 + 4 and 22 + 8; zero keeps the written value. The DIB height counts colour and mask
// rows, so 2 x 65536 declares 65536 rows.
std::vector<Wrapping> iconsThatWrap() {
    const auto ico = [](std::uint32_t dibWidth, std::uint32_t dibHeight, std::uint32_t byteCount,
                        std::uint32_t offset) {
        ByteBlock b = writeIco({IconImage{solidImage(2, 2, 1, 2, 3)}});
        if (byteCount != 0) putLe32(b, 6 + 8, byteCount);
        if (offset != 0) putLe32(b, 6 + 12, offset);
        if (dibWidth != 0) putLe32(b, 22 + 4, dibWidth);
        if (dibHeight != 0) putLe32(b, 22 + 8, dibHeight);
        return b;
    };
    return {
        {"ICO image at 0xFFFFFFF0, 0x20 bytes (wraps to 16)", PictureFormat::Icon, ico(0, 0, 0x20, 0xFFFFFFF0)},
        {"ICO image of 0xFFFFFFF0 bytes at 22 (wraps to 6)", PictureFormat::Icon, ico(0, 0, 0xFFFFFFF0, 0)},
        {"ICO DIB 65536 x 65536 x 4 bytes (wraps to 0)", PictureFormat::Icon, ico(65536, 2 * 65536, 0, 0)},
        {"ICO DIB 0x40000001 x 1 x 4 bytes (wraps to 4)", PictureFormat::Icon, ico(0x40000001, 2, 0, 0)},
    };
}

// The width and height follow the 8-byte signature and IHDR's length and type. The CRC is
// recomputed so only the size is wrong; for example, 0x40000000 x 4 x 4 is 2^34, which wraps to 0.
std::vector<Wrapping> pngsThatWrap() {
    const auto png = [](std::uint32_t width, std::uint32_t height) {
        ByteBlock b = writePng(solidImage(2, 2, 1, 2, 3));
        putBe32(b, 16, width);
        putBe32(b, 20, height);
        fixPngChunkCrc(b, 8);
        return b;
    };
    return {
        {"PNG 65536 x 65536 x 4 bytes (wraps to 0)", PictureFormat::Png, png(65536, 65536)},
        {"PNG 0x40000000 x 4 x 4 bytes (wraps to 0)", PictureFormat::Png, png(0x40000000, 4)},
        {"PNG 0x40000001 x 1 x 4 bytes (wraps to 4)", PictureFormat::Png, png(0x40000001, 1)},
    };
}

// The three lists are merged, and every header must fail to decode.
TEST(SizeWrap, HeadersWhoseSizesWrapA32BitSizeFail) {
    std::vector<Wrapping> cases = bmpsThatWrap();
    for (auto* more : {&iconsThatWrap, &pngsThatWrap})
        for (Wrapping& c : more()) cases.push_back(std::move(c));
    for (const Wrapping& c : cases) {
        // Each file stays under 200 bytes, far short of its declared data, so only the size
        // arithmetic is tested, not a large input.
        EXPECT_LT(c.bytes.size(), 200u) << c.what;
        EXPECT_FALSE(decodeStillPicture(c.format, c.bytes)) << c.what;
    }
}

}  // namespace
