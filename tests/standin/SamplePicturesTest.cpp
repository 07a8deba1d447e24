// The demo's sample pictures: every format the program reads, named by number,
// at avatar sizes; and the hand-written GIF read back by giflib pixel for pixel.
#include "TempFolder.h"
#include "standin/samples/SampleSet.h"
#include "standin/samples/TinyGif.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace standin::testing {
namespace {

// Little-endian 16-bit value; bytes 0x20 0x01 give 0x0120, which is 288. The caller keeps at + 1
// inside the block.
int le16(const ByteBlock& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8);
}
// Built from two little-endian halves and cast to signed, so a BMP height stored as negative comes
// back negative; formatOf takes its absolute value.
int le32(const ByteBlock& b, std::size_t at) {
    return static_cast<int>(static_cast<std::uint32_t>(le16(b, at)) | (static_cast<std::uint32_t>(le16(b, at + 2)) << 16));
}

// Big-endian, the byte order PNG uses for its header fields.
int be32(const ByteBlock& b, std::size_t at) {
    return static_cast<int>((std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
                            (std::uint32_t{b[at + 2]} << 8) | b[at + 3]);
}

struct Size {
    int width = 0, height = 0;
};

// The picture's format, as the picture box recognises it from the first bytes, and
// its size from its header; "" when the bytes are none of them.
std::string formatOf(const ByteBlock& b, Size& size) {
    // Fewer than 32 bytes counts as no known format, which also keeps the fixed header reads of
    // the BMP, icon, PNG and GIF checks inside the block.
    if (b.size() < 32) return "";
    if (b[0] == 0xFF && b[1] == 0xD8) {
        // Each JPEG segment is 0xFF, a marker byte, then a big-endian length that counts itself
        // but not the marker. So the next segment starts 2 + length further on: a segment at 2
        // with length 16 leads to 20. The frame header has the height at +5 and the width at +7.
        for (std::size_t at = 2; at + 9 < b.size();) {  // walk the markers to the frame header
            if (b[at] != 0xFF) return "";
            const int marker = b[at + 1];
            if (marker == 0xC0 || marker == 0xC2) {
                size = {(b[at + 7] << 8) | b[at + 8], (b[at + 5] << 8) | b[at + 6]};
                return "jpeg";
            }
            at += 2 + static_cast<std::size_t>((b[at + 2] << 8) | b[at + 3]);
        }
        return "";
    }
    if (b[0] == 'B' && b[1] == 'M') {
        size = {le32(b, 18), std::abs(le32(b, 22))};
        // The bits per pixel at offset 28 become part of the name, giving "bmp24" or "bmp8".
        return "bmp" + std::to_string(le16(b, 28));
    }
    if (b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0) {
        // Width and height come from the first directory entry, where a 0 byte stands for 256.
        size = {b[6] == 0 ? 256 : b[6], b[7] == 0 ? 256 : b[7]};
        return b[2] == 1 ? "ico" : "cur";
    }
    if (b[0] == 0x0A && b[2] == 1) {
        // PCX stores inclusive window bounds, so xmin 0 and xmax 63 give a width of 64. Byte 1 is
        // the version, byte 3 the bits per pixel, and byte 65 the plane count.
        size = {le16(b, 8) - le16(b, 4) + 1, le16(b, 10) - le16(b, 6) + 1};
        if (b[1] <= 5 && b[3] == 8 && b[65] == 1) return "pcx8";
        if (b[1] == 3 && b[3] == 1 && b[65] == 1) return "pcx1";
        return "";
    }
    if (std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
        size = {be32(b, 16), be32(b, 20)};
        return "png";
    }
    if (std::memcmp(b.data(), "GIF89a", 6) == 0) {
        size = {le16(b, 6), le16(b, 8)};
        return "gif";
    }
    return "";
}

TEST(SamplePictures, CoverEveryFormatAtAvatarSizes) {
    const std::regex name(R"((-?[1-9][0-9]*|default)\.(jpg|bmp|ico|cur|pcx|gif|png))");
    std::set<std::string> formats;
    std::set<std::string> names;
    bool smallerThanBox = false, largerThanBox = false;
    for (const samples::Sample& sample : samples::makeSamples()) {
        SCOPED_TRACE(sample.fileName);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(sample.fileName, parts, name));
        EXPECT_TRUE(names.insert(parts[1]).second) << "two files for one number";
        Size size;
        const std::string format = formatOf(sample.bytes, size);
        ASSERT_FALSE(format.empty());
        // The extension must agree with the first three letters of the detected format; "jpg" is
        // compared as "jpe" because the detector says "jpeg".
        EXPECT_EQ(format.substr(0, 3), parts[2] == "jpg" ? "jpe" : std::string(parts[2]));
        formats.insert(format);
        EXPECT_GE(std::min(size.width, size.height), 32);
        EXPECT_LE(std::max(size.width, size.height), 140);
        // Measured against a 70 by 54 box: at least one sample must fit inside it and at least one
        // must exceed it in both directions.
        smallerThanBox = smallerThanBox || (size.width <= 70 && size.height <= 54);
        largerThanBox = largerThanBox || (size.width > 70 && size.height > 54);
        EXPECT_FALSE(sample.description.empty());
    }
    EXPECT_EQ(formats, (std::set<std::string>{"jpeg", "bmp24", "bmp8", "ico", "cur", "pcx8", "pcx1", "gif", "png"}));
    EXPECT_TRUE(names.count("default"));
    EXPECT_TRUE(smallerThanBox);
    EXPECT_TRUE(largerThanBox);
}

TEST(SamplePictures, MakeSamplesWritesThemIntoANewFolder) {
    TempFolder scratch;
    const std::filesystem::path folder = scratch.path / "new" / "samples";
    // The target folder is two levels that do not exist yet, so the program must create them. Its
    // output is discarded, and only the exit code and the written files are checked.
    const std::string command = std::string(MAKE_SAMPLES_EXECUTABLE) + " '" + folder.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const samples::Sample& sample : samples::makeSamples()) {
        std::ifstream in(folder / sample.fileName, std::ios::binary);
        const ByteBlock written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_TRUE(written == sample.bytes) << sample.fileName;
    }
}

// giflib reads from this view of the bytes.
struct GifSource {
    const ByteBlock* bytes;
    std::size_t at = 0;
};

// giflib's read callback copies at most what remains and advances the position. At the end it
// returns fewer bytes than asked, or 0.
int readGif(GifFileType* file, GifByteType* into, int length) {
    auto* source = static_cast<GifSource*>(file->UserData);
    const std::size_t count = std::min(static_cast<std::size_t>(length), source->bytes->size() - source->at);
    std::memcpy(into, source->bytes->data() + source->at, count);
    source->at += count;
    return static_cast<int>(count);
}

TEST(TinyGif, IsReadBackExactlyByGiflib) {
    // Every index, long enough for many clear codes and sub-blocks.
    const int width = 97, height = 61;
    // 97 by 61 gives 5917 pixels. Because 7 is odd, i * 7 % 256 runs through all 256 indices, and
    // the second frame counts down through them.
    std::vector<std::uint8_t> first(static_cast<std::size_t>(width * height));
    std::vector<std::uint8_t> second(first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        first[i] = static_cast<std::uint8_t>(i * 7 % 256);
        second[i] = static_cast<std::uint8_t>(255 - i % 256);
    }
    samples::GifPalette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Entry i is (i, 255 - i, i / 2), so entry 200 has red 200 and green 55, as checked below.
        palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i / 2)};
    }
    // The 25 passed here is checked as the delay in the second image's graphics control block.
    const ByteBlock gif = samples::writeLoopingGif(width, height, palette, {first, second}, 25);

    GifSource source{&gif};
    int error = 0;
    GifFileType* file = DGifOpen(&source, readGif, &error);
    ASSERT_NE(file, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(file), GIF_OK) << GifErrorString(file->Error);
    EXPECT_EQ(file->SWidth, width);
    EXPECT_EQ(file->SHeight, height);
    ASSERT_NE(file->SColorMap, nullptr);
    EXPECT_EQ(file->SColorMap->ColorCount, 256);
    EXPECT_EQ(file->SColorMap->Colors[200].Red, 200);
    EXPECT_EQ(file->SColorMap->Colors[200].Green, 55);
    ASSERT_EQ(file->ImageCount, 2);
    const auto frame = [&](int n) {
        const SavedImage& image = file->SavedImages[n];
        // RasterBits holds one palette index per pixel, width times height of them.
        return std::vector<std::uint8_t>(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    };
    EXPECT_TRUE(frame(0) == first);
    EXPECT_TRUE(frame(1) == second);
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(file, 1, &control), GIF_OK);
    EXPECT_EQ(control.DelayTime, 25);
    DGifCloseFile(file, &error);
}

}  // namespace
}  // namespace standin::testing
