#include "picture/decode/DecodeJpeg.h"
#include "tests/decoders/DecoderChecks.h"

namespace {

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

TEST(Jpeg, LargerThanOnePieceOfInput) {
    const RgbImage image = patternImage(300, 200);
    const ByteBlock bytes = writeJpeg(image, 95, false);
    ASSERT_GT(bytes.size(), 3u * 4096);
    const auto picture = decodeJpeg(bytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 300);
    EXPECT_EQ(picture->height, 200);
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
    const ByteBlock bytes = writeJpeg(patternImage(20, 20), 75, false);
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        const auto picture = decodeJpeg(ByteView(bytes).first(size));
        if (picture) {
            EXPECT_EQ(picture->pixels.size(), 20u * 20 * 3);
        }
    }
}

}  // namespace
