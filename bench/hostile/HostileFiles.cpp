// Writes the hostile pictures of the cost benchmark into a folder, one file each:
//   hostile_files <dir>
// Every file is a few hundred bytes to a few KB; its header declares either far more
// than the decode limit or the largest picture of its kind that the limit admits.
#include "bytes/CheckedSize.h"
#include "tests/fixtures/PictureWriters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void putBe16(ByteBlock& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}

void putLe16(ByteBlock& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void putLe32(ByteBlock& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 16 x 16 JPEG whose frame header is rewritten to declare width x height.
ByteBlock jpegDeclaring(unsigned width, unsigned height, bool progressive,
                        JpegColours colours = JpegColours::YCbCr) {
    JpegOptions options;
    options.progressive = progressive;
    options.colours = colours;
    ByteBlock jpeg = writeJpeg(patternImage(16, 16), options);
    const std::uint8_t marker[] = {0xFF, static_cast<std::uint8_t>(progressive ? 0xC2 : 0xC0)};
    const auto sof = std::search(jpeg.begin(), jpeg.end(), std::begin(marker), std::end(marker));
    const auto at = static_cast<std::size_t>(sof - jpeg.begin());
    putBe16(jpeg, at + 5, height);
    putBe16(jpeg, at + 7, width);
    return jpeg;
}

// The same, with `scans` more scans of no data before the end: each is one more pass
// over every coefficient block of the luma component.
ByteBlock withEmptyScans(ByteBlock jpeg, int scans) {
    jpeg.resize(jpeg.size() - 2);   // the end-of-image marker
    for (int i = 0; i < scans; ++i) // AC scan of component 1, coefficients 1..63
        jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x00});
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}

// The largest square, a multiple of 16 pixels, whose rows (3 bytes a pixel) and, for
// a progressive file, coefficient buffers (2 bytes a sample: 3 a pixel at 4:2:0, 8 for
// CMYK) fit the limit.
unsigned largestJpegSide(bool progressive, double coefficientBytesPerPixel = 3.0) {
    const double bytesPerPixel = 3.0 + (progressive ? coefficientBytesPerPixel : 0.0);
    auto side =
        static_cast<unsigned>(std::sqrt(static_cast<double>(maxDecodedBytes) / bytesPerPixel));
    return std::min(side / 16 * 16, 65520u);
}

ByteBlock pcx8Declaring(unsigned width, unsigned height) {
    ByteBlock pcx = writePcx8(solidImage(2, 2, 1, 2, 3));
    putLe16(pcx, 8, width - 1);
    putLe16(pcx, 10, height - 1);
    putLe16(pcx, 66, width);
    return pcx;
}

ByteBlock pcxMonoDeclaring(unsigned width, unsigned height) {
    ByteBlock pcx = writePcxMono(solidImage(16, 2, 255, 255, 255));
    putLe16(pcx, 8, width - 1);
    putLe16(pcx, 10, height - 1);
    putLe16(pcx, 66, (width + 7) / 8);
    return pcx;
}

// A 24-bit BMP declaring width x height with the data of a 2 x 2 picture and 2 KB more.
ByteBlock bmpDeclaring(std::uint32_t width, std::uint32_t height) {
    ByteBlock bmp = writeBmp(solidImage(2, 2, 1, 2, 3), 24, false);
    bmp.resize(bmp.size() + 2048, 0x55);
    putLe32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
    putLe32(bmp, 18, width);
    putLe32(bmp, 22, height);
    return bmp;
}

// An icon whose one 32-bit DIB declares width x height (the stored height counts the mask).
ByteBlock icoDeclaring(std::uint32_t width, std::uint32_t height) {
    ByteBlock ico = writeIco({IconImage{solidImage(2, 2, 1, 2, 3)}});
    putLe32(ico, 22 + 4, width);
    putLe32(ico, 22 + 8, height * 2);
    return ico;
}

void write(const std::filesystem::path& dir, const std::string& name, const ByteBlock& bytes) {
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: hostile_files <dir>\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const unsigned baseline = largestJpegSide(false), progressive = largestJpegSide(true);
    // The largest square 8-bit PCX (one byte a pixel) and BMP rows (three bytes a pixel).
    const auto pcxSide = static_cast<unsigned>(std::sqrt(static_cast<double>(maxDecodedBytes)));
    const auto bmpSide =
        static_cast<std::uint32_t>(std::sqrt(static_cast<double>(maxDecodedBytes) / 3));
    const auto iconSide =
        static_cast<std::uint32_t>(std::sqrt(static_cast<double>(maxDecodedBytes) / 4));
    write(dir, "jpeg-baseline-30000x30000.jpg", jpegDeclaring(30000, 30000, false));
    write(dir, "jpeg-baseline-60000x60000.jpg", jpegDeclaring(60000, 60000, false));
    write(dir, "jpeg-progressive-30000x30000.jpg", jpegDeclaring(30000, 30000, true));
    write(dir, "jpeg-progressive-60000x60000.jpg", jpegDeclaring(60000, 60000, true));
    write(dir, "jpeg-baseline-largest-" + std::to_string(baseline) + ".jpg",
          jpegDeclaring(baseline, baseline, false));
    write(dir, "jpeg-progressive-largest-" + std::to_string(progressive) + ".jpg",
          jpegDeclaring(progressive, progressive, true));
    const unsigned progressiveCmyk = largestJpegSide(true, 8.0);
    write(dir, "jpeg-cmyk-baseline-largest-" + std::to_string(baseline) + ".jpg",
          jpegDeclaring(baseline, baseline, false, JpegColours::Cmyk));
    write(dir, "jpeg-cmyk-progressive-largest-" + std::to_string(progressiveCmyk) + ".jpg",
          jpegDeclaring(progressiveCmyk, progressiveCmyk, true, JpegColours::Cmyk));
    write(dir, "jpeg-progressive-largest-400-empty-scans.jpg",
          withEmptyScans(jpegDeclaring(progressive, progressive, true), 400));
    write(dir, "pcx8-largest-" + std::to_string(pcxSide) + ".pcx", pcx8Declaring(pcxSide, pcxSide));
    write(dir, "pcx8-65535x65535.pcx", pcx8Declaring(65535, 65535));
    write(dir, "pcxmono-largest-65535x32768.pcx", pcxMonoDeclaring(65535, 32768));
    write(dir, "bmp24-largest-" + std::to_string(bmpSide) + ".bmp", bmpDeclaring(bmpSide, bmpSide));
    write(dir, "bmp24-60000x60000.bmp", bmpDeclaring(60000, 60000));
    write(dir, "ico32-largest-" + std::to_string(iconSide) + ".ico",
          icoDeclaring(iconSide, iconSide));
    return 0;
}
