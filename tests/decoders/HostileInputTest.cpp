// Headers that promise more than the limit of 256 MiB of decoded pixels, and inputs
// found by fuzzing, all failing (or decoding) cleanly.
#include "picture/decode/DecodeStill.h"
#include "picture/decode/Recognition.h"
#include "tests/decoders/DecoderChecks.h"

#include <algorithm>

namespace {

void putBe16(ByteBlock& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}

TEST(Oversize, HeadersAskingForMoreThanTheLimitFail) {
    // BMP: 9000 x 9000 x 3 bytes = 243 MB fits the limit but not the data; 10000 x 10000 does not fit.
    ByteBlock bmp = writeBmp(solidImage(2, 2, 1, 2, 3), 24, false);
    putLe32(bmp, 18, 10000);
    putLe32(bmp, 22, 10000);
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Bmp, bmp));

    // PCX: 65536 x 65536 from a 200-byte file; 16384 x 16385 is one row past 256 MiB.
    ByteBlock pcx = writePcx8(solidImage(2, 2, 1, 2, 3));
    putLe16(pcx, 8, 0xFFFF);
    putLe16(pcx, 10, 0xFFFF);
    putLe16(pcx, 66, 0xFFFF);
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Pcx8, pcx));
    putLe16(pcx, 8, 16383);
    putLe16(pcx, 10, 16384);
    putLe16(pcx, 66, 16384);
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Pcx8, pcx));

    // ICO: a DIB of 16384 x 8192 (x 4 bytes = 512 MiB), and a PNG of 65535 x 65535.
    IconImage dib{solidImage(2, 2, 1, 2, 3)};
    ByteBlock ico = writeIco({dib});
    putLe32(ico, 22 + 4, 16384);
    putLe32(ico, 22 + 8, 16384);
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Icon, ico));
    IconImage png{solidImage(2, 2, 1, 2, 3)};
    png.png = true;
    ByteBlock pngIco = writeIco({png});
    std::fill_n(pngIco.begin() + 22 + 16, 8, 0);
    putBe16(pngIco, 22 + 18, 0xFFFF);
    putBe16(pngIco, 22 + 22, 0xFFFF);
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Icon, pngIco));
}

TEST(Oversize, JpegFrameLargerThanTheLimitFails) {
    ByteBlock jpeg = writeJpeg(solidImage(8, 8, 9, 9, 9), 80, false);
    const std::uint8_t marker[] = {0xFF, 0xC0};
    const auto sof = std::search(jpeg.begin(), jpeg.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(sof, jpeg.end());
    const auto at = static_cast<std::size_t>(sof - jpeg.begin());
    putBe16(jpeg, at + 5, 60000); // height
    putBe16(jpeg, at + 7, 60000); // width
    EXPECT_FALSE(decodeStillPicture(PictureFormat::Jpeg, jpeg));
}

// Every byte of every format overwritten with a few values, and every cut-off: none
// may crash or read outside the bytes (the sanitizer build checks the latter).
TEST(Corruption, EveryByteAndEveryCutOffOfSmallFiles) {
    IconImage icon{patternImage(5, 3, 4)};
    icon.bitsPerPixel = 4;
    const std::vector<ByteBlock> files = {
        writeBmp(patternImage(5, 3, 2), 1, false), writeBmp(patternImage(5, 3), 32, true),
        writeIco({icon}), writeCur({IconImage{patternImage(3, 3)}}),
        writePcx8(patternImage(5, 3, 7)), writePcxMono(patternImage(9, 2)),
        writeJpeg(patternImage(9, 9), 50, false),
    };
    for (const ByteBlock& file : files) {
        for (std::size_t size = 0; size <= file.size(); ++size) {
            const ByteView cut = ByteView(file).first(size);
            (void)decodeStillPicture(recognizePictureFormat(cut), cut);
        }
        for (std::size_t at = 0; at < std::min<std::size_t>(file.size(), 400); ++at) {
            for (std::uint8_t value : std::initializer_list<std::uint8_t>{0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                ByteBlock bad = file;
                bad[at] = value;
                const auto picture = decodeStillPicture(recognizePictureFormat(file), bad);
                if (picture && picture->form != PixelForm::Icon) {
                    EXPECT_FALSE(picture->pixels.empty());
                }
            }
        }
    }
}

}  // namespace
