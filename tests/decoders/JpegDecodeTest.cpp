#include "picture/decode/DecodeJpeg.h"
#include "tests/decoders/DecoderChecks.h"

#include <cstdio> // before jpeglib.h, which needs FILE
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>

namespace {

// libjpeg-turbo's own plain decode of a whole JPEG in memory, RGB rows, with the same
// default parameters: what our decoder must give pixel for pixel.
std::vector<std::uint8_t> plainLibjpegRgb(const ByteBlock& bytes) {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = [](j_common_ptr) { std::abort(); }; // only ever given sound files
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<std::uint8_t> rgb(std::size_t{info.output_width} * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + std::size_t{info.output_scanline} * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rgb;
}

// A picture whose top half is red and bottom half blue, with a little texture so the
// compressed data is much longer than the headers.
RgbImage redOverBlue(int w, int h) {
    RgbImage image = patternImage(w, h);
    for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
        const bool top = i < image.rgb.size() / 2;
        image.rgb[i] = static_cast<std::uint8_t>((top ? 0xD0 : 0x10) + image.rgb[i] % 32);
        image.rgb[i + 1] = static_cast<std::uint8_t>(0x10 + image.rgb[i + 1] % 32);
        image.rgb[i + 2] = static_cast<std::uint8_t>((top ? 0x10 : 0xD0) + image.rgb[i + 2] % 32);
    }
    return image;
}

TEST(Jpeg, ColourPictureRoundTripsWithinCompressionLoss) {
    for (int width : {1, 7, 16, 61}) {
        const RgbImage image = solidImage(width, 9, 200, 100, 50);
        const auto picture = decodeJpeg(writeJpeg(image, 95, false));
        ASSERT_TRUE(picture) << width;
        EXPECT_EQ(picture->format, PictureFormat::Jpeg);
        EXPECT_TRUE(sameRgb(*picture, image, 4)) << width;
    }
}

TEST(Jpeg, GrayscaleIsCopiedIntoAllThreeChannels) {
    RgbImage image{33, 5, {}};
    for (int i = 0; i < 33 * 5; ++i) {
        const auto v = static_cast<std::uint8_t>(i % 33 * 7);
        image.rgb.insert(image.rgb.end(), {v, v, v});
    }
    const auto picture = decodeJpeg(writeJpeg(image, 100, true));
    ASSERT_TRUE(picture);
    EXPECT_TRUE(sameRgb(*picture, image, 3));
    for (std::size_t i = 0; i < picture->pixels.size(); i += 3) {
        ASSERT_EQ(picture->pixels[i], picture->pixels[i + 1]);
        ASSERT_EQ(picture->pixels[i], picture->pixels[i + 2]);
    }
}

// Files spread over several pieces of input, each decoded exactly as
// libjpeg-turbo decodes the whole file at once: a piece handed over wrongly, or a
// segment skipped wrongly across pieces, would show in the pixels or fail.
TEST(Jpeg, LargerThanOnePieceOfInputDecodesAsLibjpegDoes) {
    const RgbImage image = patternImage(600, 400);
    JpegOptions progressive;
    progressive.progressive = true;
    JpegOptions longSegments; // an EXIF-sized APP1 and a long comment, skipped across pieces
    longSegments.appBytes = 65533; // longer than a piece: skipped across two boundaries
    longSegments.commentBytes = 40000;
    const struct {
        const char* what;
        ByteBlock bytes;
    } cases[] = {
        {"baseline", writeJpeg(image, 95, false)},
        {"progressive", writeJpeg(image, progressive)},
        {"long APP1 and COM segments", writeJpeg(patternImage(40, 30), longSegments)},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.bytes.size(), 3 * jpegPieceSize) << c.what;
        const auto picture = decodeJpeg(c.bytes);
        ASSERT_TRUE(picture) << c.what;
        ASSERT_TRUE(consistentPicture(*picture)) << c.what;
        EXPECT_TRUE(ByteBlock(picture->pixels.begin(), picture->pixels.end()) == plainLibjpegRgb(c.bytes)) << c.what;
    }
}

// Four-component files (with the Adobe marker libjpeg writes for them) come out as the
// RGB picture they were made from, within the loss of compression.
TEST(Jpeg, CmykAndYcckAreShownInRgb) {
    // Solid 16 x 16 blocks of unlike colours and K.
    const std::uint8_t colours[4][3] = {{200, 100, 50}, {30, 60, 90}, {255, 255, 255}, {10, 140, 70}};
    RgbImage image = solidImage(32, 32, 0, 0, 0);
    for (std::size_t i = 0; i < image.rgb.size(); ++i) {
        const std::size_t x = i / 3 % 32, y = i / 3 / 32;
        image.rgb[i] = colours[(y / 16) * 2 + x / 16][i % 3];
    }
    for (JpegColours space : {JpegColours::Cmyk, JpegColours::Ycck}) {
        JpegOptions options;
        options.quality = 100;
        options.colours = space;
        const auto picture = decodeJpeg(writeJpeg(image, options));
        ASSERT_TRUE(picture) << static_cast<int>(space);
        EXPECT_TRUE(consistentPicture(*picture));
        EXPECT_TRUE(sameRgb(*picture, image, 3)) << static_cast<int>(space);
    }
}

// A fatal error after the last scanline (here a quantisation table numbered 15, read by
// jpeg_finish_decompress) fails the whole picture.
TEST(Jpeg, FatalErrorAfterTheLastScanlineFails) {
    const ByteBlock good = writeJpeg(patternImage(16, 16), 90, false);
    ASSERT_TRUE(decodeJpeg(good));
    ASSERT_EQ(good[good.size() - 2], 0xFF);
    ASSERT_EQ(good[good.size() - 1], 0xD9);
    ByteBlock bad(good.begin(), good.end() - 2);
    bad.insert(bad.end(), {0xFF, 0xDB, 0x00, 0x43, 0x0F});
    bad.insert(bad.end(), 64, 1);
    bad.insert(bad.end(), {0xFF, 0xD9});
    EXPECT_FALSE(decodeJpeg(bad));
}

TEST(Jpeg, CutOffPictureIsCompletedFromWhatArrived) {
    const RgbImage image = redOverBlue(64, 256);
    const ByteBlock bytes = writeJpeg(image, 90, false);
    const auto whole = decodeJpeg(bytes);
    ASSERT_TRUE(whole);
    ASSERT_GT(bytes.size(), 4000u);
    EXPECT_GT(rgbAt(*whole, 10, 250) & 0xFF, 0xC0u); // the bottom is blue when all arrives
    const auto cut = decodeJpeg(ByteView(bytes).first(bytes.size() * 2 / 5));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->width, 64);
    EXPECT_EQ(cut->height, 256);
    // The top rows arrived and are red; the rest is filled in by the library.
    const std::uint32_t top = rgbAt(*cut, 10, 2);
    EXPECT_GT(top >> 16, 0xC0u);
    EXPECT_LT(top & 0xFF, 0x40u);
}

TEST(Jpeg, RejectedPicturesFail) {
    const ByteBlock good = writeJpeg(solidImage(8, 8, 1, 2, 3), 80, false);
    const std::vector<ByteBlock> cases = {
        {},
        {0xFF, 0xD8},
        {0xFF, 0xD8, 0xFF, 0xD9},                      // no image
        ByteBlock(good.begin(), good.begin() + 20),   // header cut before the frame
        {0xFF, 0xD8, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55},
    };
    for (const ByteBlock& bytes : cases) EXPECT_FALSE(decodeJpeg(bytes)) << bytes.size();
}

TEST(Jpeg, EveryCutOffIsHandled) {
    JpegOptions progressive;
    progressive.progressive = true;
    JpegOptions ycck;
    ycck.colours = JpegColours::Ycck;
    for (const ByteBlock& bytes : {writeJpeg(patternImage(20, 20), 75, false), writeJpeg(patternImage(20, 20), progressive),
                                   writeJpeg(patternImage(20, 20), ycck)}) {
        for (std::size_t size = 0; size <= bytes.size(); ++size) {
            const auto picture = decodeJpeg(ByteView(bytes).first(size));
            if (picture) {
                EXPECT_TRUE(consistentPicture(*picture)) << size;
                EXPECT_EQ(picture->width, 20) << size;
                EXPECT_EQ(picture->height, 20) << size;
            }
        }
    }
}

}  // namespace
