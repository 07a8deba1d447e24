/*
 * Checks how pictures are recognised and routed to their decoders. A parameterised table gives
 * recognizePictureFormat each row's bytes and compares the format it returns. A second test writes
 * one 5 x 3 image in each supported format, recognises it, and decodes it through
 * decodeStillPicture, which must report the format, pixel form and size. GIF, and a valid BMP
 * labelled Unrecognised, must both give no picture.
 */
#include "picture/decode/DecodeStill.h"
#include "picture/decode/Recognition.h"
#include "tests/fixtures/PictureWriters.h"

#include <gtest/gtest.h>

namespace {

// One table row: its test name, the leading bytes given to recognition, and the format those bytes
// must produce.
struct RecognitionCase {
    const char* name;
    ByteBlock bytes;
    PictureFormat expected;
};

class Recognition : public ::testing::TestWithParam<RecognitionCase> {};

// Only recognition runs here; nothing is decoded, so each row needs only its leading bytes.
TEST_P(Recognition, FirstSixBytesDecide) {
    EXPECT_EQ(recognizePictureFormat(GetParam().bytes), GetParam().expected);
}

// Rows come in pairs around each rule: six JPEG bytes are recognised and five are not; an icon
// count of 0x0100 still counts but zero does not; PNG needs all eight signature bytes. The last
// lambda names each test after its row, so names must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Table, Recognition,
    ::testing::Values(
        RecognitionCase{"Bmp", {'B', 'M', 0, 0, 0, 0}, PictureFormat::Bmp},
        RecognitionCase{"Jpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0}, PictureFormat::Jpeg},
        RecognitionCase{"FiveBytesOfJpeg", {0xFF, 0xD8, 0xFF, 0xE0, 0}, PictureFormat::Unrecognised},
        RecognitionCase{"Empty", {}, PictureFormat::Unrecognised},
        RecognitionCase{"Icon", {0, 0, 1, 0, 3, 0}, PictureFormat::Icon},
        RecognitionCase{"IconCountInHighByte", {0, 0, 1, 0, 0, 1}, PictureFormat::Icon},
        RecognitionCase{"IconNoImages", {0, 0, 1, 0, 0, 0}, PictureFormat::Unrecognised},
        RecognitionCase{"Cursor", {0, 0, 2, 0, 1, 0}, PictureFormat::Cursor},
        RecognitionCase{"ReservedNotZero", {1, 0, 1, 0, 1, 0}, PictureFormat::Unrecognised},
        RecognitionCase{"Gif87a", {'G', 'I', 'F', '8', '7', 'a'}, PictureFormat::Gif},
        RecognitionCase{"Gif89a", {'G', 'I', 'F', '8', '9', 'a'}, PictureFormat::Gif},
        RecognitionCase{"Gif88a", {'G', 'I', 'F', '8', '8', 'a'}, PictureFormat::Unrecognised},
        RecognitionCase{"Pcx8Version5", {0x0A, 5, 1, 8, 0, 0}, PictureFormat::Pcx8},
        RecognitionCase{"Pcx8Version0", {0x0A, 0, 1, 8, 0, 0}, PictureFormat::Pcx8},
        RecognitionCase{"Pcx8Version6", {0x0A, 6, 1, 8, 0, 0}, PictureFormat::Unrecognised},
        RecognitionCase{"PcxMono", {0x0A, 3, 1, 1, 0, 0}, PictureFormat::PcxMono},
        RecognitionCase{"PcxMonoVersion5", {0x0A, 5, 1, 1, 0, 0}, PictureFormat::Unrecognised},
        RecognitionCase{"PcxNotRunCoded", {0x0A, 5, 0, 8, 0, 0}, PictureFormat::Unrecognised},
        RecognitionCase{"Png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, PictureFormat::Png},
        RecognitionCase{"SevenBytesOfPng", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, PictureFormat::Unrecognised},
        RecognitionCase{"PngLineEndsChanged", {0x89, 'P', 'N', 'G', 0x0A, 0x0A, 0x1A, 0x0A}, PictureFormat::Unrecognised},
        RecognitionCase{"PngEighthByteWrong", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0D}, PictureFormat::Unrecognised},
        RecognitionCase{"Html", {'<', 'h', 't', 'm', 'l', '>'}, PictureFormat::Unrecognised}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(DecodeStill, EachFormatReachesItsDecoderAndGifIsNotDecodedHere) {
    // All cases share this 5 x 3 image, so every decoded picture must report width 5 and height 3.
    const RgbImage image = patternImage(5, 3, 4);
    const struct {
        ByteBlock bytes;
        PictureFormat format;
        // The pixel layout the decoder must report; PNG, icons and cursors all decode to
        // PixelForm::Icon.
        PixelForm form;
    } cases[] = {
        {writeBmp(image, 24, false), PictureFormat::Bmp, PixelForm::Rgb24},
        {writeJpeg(image, 90, false), PictureFormat::Jpeg, PixelForm::Rgb24},
        {writeIco({{image}}), PictureFormat::Icon, PixelForm::Icon},
        {writeCur({{image}}), PictureFormat::Cursor, PixelForm::Icon},
        {writePcx8(image), PictureFormat::Pcx8, PixelForm::Palette8},
        {writePcxMono(image), PictureFormat::PcxMono, PixelForm::Mono1},
        {writePng(image), PictureFormat::Png, PixelForm::Icon},
    };
    for (const auto& c : cases) {
        // Recognition is checked first, so a writer that produced the wrong format fails here
        // instead of in the decoder.
        ASSERT_EQ(recognizePictureFormat(c.bytes), c.format);
        const auto picture = decodeStillPicture(c.format, c.bytes);
        ASSERT_TRUE(picture) << static_cast<int>(c.format);
        EXPECT_EQ(picture->format, c.format);
        EXPECT_EQ(picture->form, c.form);
        EXPECT_EQ(picture->width, 5);
        EXPECT_EQ(picture->height, 3);
    }
    // A short GIF89a header: for Gif, decodeStillPicture must return nothing. The BMP case below
    // shows that the format passed in, not the bytes, picks the decoder.
    const ByteBlock gif{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Gif, gif));
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Unrecognised, writeBmp(image, 24, false)));
}

}  // namespace
