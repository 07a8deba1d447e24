// Writes the seed corpora of the fuzz targets: small pictures of every kind the
// decoders read, made by the fixture writers.
//   make_fuzz_seeds <corpus-dir>   (creates <corpus-dir>/<target>/seed-N)
#include "tests/fixtures/PictureWriters.h"
#include "tests/fixtures/GifWriter.h"
#include "tests/fixtures/PngWriter.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <utility>

namespace {

void writeSeed(const std::filesystem::path& dir, int number, const ByteBlock& bytes) {
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / ("seed-" + std::to_string(number)), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// GIFs: a still image, and animations with disposal, transparency, interlacing, local
// tables, offsets and extensions.
std::vector<ByteBlock> gifSeeds() {
    auto frame = [](int w, int h, int left, int top, int colours) {
        GifFrameSpec f;
        f.width = w;
        f.height = h;
        f.left = left;
        f.top = top;
        for (int i = 0; i < w * h; ++i) f.indices.push_back(static_cast<std::uint8_t>((i * 5 + i / w) % colours));
        return f;
    };
    GifSpec still{12, 9, rampColours(16), 0, true, false, {frame(12, 9, 0, 0, 16)}};
    GifSpec animation{16, 12, rampColours(4), 1, false, true,
                      {frame(16, 12, 0, 0, 4), frame(6, 5, 3, 2, 4), frame(5, 7, 9, 4, 8), frame(3, 3, 14, 10, 4)}};
    animation.frames[1].disposal = 2;
    animation.frames[2].disposal = 3;
    animation.frames[2].interlaced = true;
    animation.frames[2].localColours = rampColours(8);
    animation.frames[3].transparent = true;
    animation.frames[3].transparentIndex = 2;
    animation.frames[3].delay = 3;
    ByteBlock extensions = gifScreen(4, 4, rampColours(2));
    extensions.insert(extensions.end(), {0x21, 0xFE, 3, 'a', 'b', 'c', 0, 0x21, 0x01, 2, 9, 9, 0});
    appendGifImage(extensions, frame(4, 4, 0, 0, 2));
    extensions.insert(extensions.end(), {0x21, 0x33, 0, 0x3B});
    return {writeGif(still), writeGif(animation), extensions};
}

// A PNG of every colour pixel distinct from its neighbours.
PngSpec pngPattern(int width, int height, PngColours colours, int bitDepth) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colours = colours;
    spec.bitDepth = bitDepth;
    const int channels = colours == PngColours::Grey || colours == PngColours::Palette ? 1
                         : colours == PngColours::GreyAlpha                           ? 2
                         : colours == PngColours::Rgb                                 ? 3
                                                                                      : 4;
    const unsigned values = colours == PngColours::Palette ? 1u << std::min(bitDepth, 8) : 1u << bitDepth;
    for (int i = 0; i < width * height * channels; ++i)
        spec.samples.push_back(static_cast<std::uint16_t>((static_cast<unsigned>(i) * 2654435761u >> 7) % values));
    for (unsigned i = 0; colours == PngColours::Palette && i < values; ++i)
        spec.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 3)});
    return spec;
}

// PNGs: every colour type at every depth, plain and Adam7, with tRNS of each kind,
// every row filter, image data over many chunks, and one at the fuzzing decode limit.
std::vector<ByteBlock> pngSeeds() {
    const std::pair<PngColours, int> kinds[] = {
        {PngColours::Grey, 1},      {PngColours::Grey, 2},      {PngColours::Grey, 4},    {PngColours::Grey, 8},
        {PngColours::Grey, 16},     {PngColours::Rgb, 8},       {PngColours::Rgb, 16},    {PngColours::Palette, 1},
        {PngColours::Palette, 2},   {PngColours::Palette, 4},   {PngColours::Palette, 8}, {PngColours::GreyAlpha, 8},
        {PngColours::GreyAlpha, 16}, {PngColours::RgbAlpha, 8}, {PngColours::RgbAlpha, 16}};
    std::vector<ByteBlock> out;
    int n = 0;
    for (const auto& [colours, depth] : kinds) {
        PngSpec spec = pngPattern(7 + n % 5, 5 + n % 4, colours, depth);
        spec.interlaced = n % 2 == 1;
        spec.everyFilter = n % 3 != 0;
        spec.idatBytes = n % 4 == 0 ? 13 : 8192;
        if (colours == PngColours::Palette) spec.transparency = {0, 0x80};
        if (colours == PngColours::Grey) spec.transparency = {spec.samples[0]};
        if (colours == PngColours::Rgb) spec.transparency = {spec.samples[0], spec.samples[1], spec.samples[2]};
        out.push_back(writePngFile(spec));
        ++n;
    }
    // Blank Adam7 pictures: the largest the targets decode (PngFuzzBound.h), and one
    // past the fuzzing decode limit (16 MiB), which fails before its pixels are allocated.
    for (const auto& [width, height] : {std::pair{256, 256}, std::pair{2048, 2049}}) {
        PngSpec large = pngPattern(width, height, PngColours::Grey, 1);
        large.samples.assign(large.samples.size(), 0);
        large.compressionLevel = 9;
        large.interlaced = true;
        out.push_back(writePngFile(large));
    }
    return out;
}

std::map<std::string, std::vector<ByteBlock>> seeds() {
    std::map<std::string, std::vector<ByteBlock>> s;
    for (int bits : {1, 4, 8, 24, 32})
        for (bool topDown : {false, true})
            s["bmp"].push_back(writeBmp(patternImage(7, 5, bits <= 8 ? 1 << bits : 0), bits, topDown));
    for (int headerSize : {108, 124}) // later information headers, the colour table after them
        s["bmp"].push_back(writeBmp(patternImage(7, 5, 256), 8, false, headerSize));
    s["jpeg"] = {writeJpeg(patternImage(16, 16), 75, false), writeJpeg(patternImage(9, 7), 50, true),
                 writeJpeg(patternImage(40, 24), 90, false)};
    // Progressive, CMYK, YCCK, and APP1 and COM segments longer than one 4096-byte piece.
    for (const JpegOptions& options : {JpegOptions{.quality = 75, .progressive = true},
                                       JpegOptions{.quality = 75, .colours = JpegColours::Cmyk},
                                       JpegOptions{.quality = 75, .colours = JpegColours::Ycck},
                                       JpegOptions{.quality = 75, .appBytes = 6000, .commentBytes = 4500}})
        s["jpeg"].push_back(writeJpeg(patternImage(12, 10), options));
    std::vector<IconImage> icons;
    for (int bits : {1, 4, 8, 24, 32}) {
        IconImage entry{patternImage(6, 5, bits <= 8 ? 1 << bits : 0)};
        entry.bitsPerPixel = bits;
        entry.alpha.assign(30, 255);
        entry.alpha[2] = 0;
        icons.push_back(entry);
    }
    IconImage png{patternImage(5, 4)};
    png.png = true;
    for (const IconImage& entry : icons) s["icon"].push_back(writeIco({entry}));
    s["icon"].push_back(writeIco({png}));
    s["icon"].push_back(writeCur({icons[3], icons[4]}, 2, 3));
    // A 32 x 32 image whose header gives width 0: made at the default icon size instead.
    IconImage unsized{patternImage(32, 32, 256)};
    unsized.bitsPerPixel = 8;
    ByteBlock retried = writeIco({unsized});
    retried[6 + 16 + 4] = 0;
    s["icon"].push_back(retried);
    s["pcx"] = {writePcx8(patternImage(7, 5, 40)), writePcx8(patternImage(5, 3, 3), {false, 2, true, 5}),
                writePcxMono(patternImage(13, 4)), writePcx8(patternImage(4, 4), {true, 0, false, 5}),
                writePcx8(patternImage(40, 20, 256), {.literalC0 = true}), // lone literal 0xC0 bytes
                writePcx8(patternImage(6, 5, 30), {.xmin = 40, .ymin = 9})};
    s["gif"] = gifSeeds();
    s["png"] = pngSeeds();
    for (const char* name : {"bmp", "jpeg", "icon", "pcx", "png"})
        for (const ByteBlock& b : s[name]) s["picture"].push_back(b);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_fuzz_seeds <corpus-dir>\n";
        return 2;
    }
    for (const auto& [target, files] : seeds()) {
        int number = 0;
        for (const ByteBlock& bytes : files) writeSeed(std::filesystem::path(argv[1]) / target, number++, bytes);
    }
    return 0;
}
