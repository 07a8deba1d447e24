/*
 * Builds the demo's list of sample files. Each entry renders a scene, reduces it to the 216-colour
 * cube where the format takes a palette, encodes it with one format's writer, and pairs the bytes
 * with a file name and a one-line description. The helpers supply round opacity masks, 32-bit icon
 * entries, the GIF palette that matches webPaletteIndices, a four-frame wink animation and an
 * interlaced RGBA PNG. make-samples writes the entries in the order they are listed here.
 */
#include "standin/samples/SampleSet.h"

#include "standin/samples/Scenes.h"
#include "standin/samples/TinyGif.h"
#include "tests/fixtures/PngWriter.h"

#include <algorithm>
#include <cmath>

namespace samples {

namespace {

const Colour sunny{255, 214, 90};
const Colour rosy{250, 190, 160};
const Colour mint{170, 230, 200};

// Opacity of a round picture: the disc of the face, transparent corners.
std::vector<std::uint8_t> roundAlpha(int size) {
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const double centre = size / 2.0, radius = size * 0.46;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // This gives the same one-pixel edge blend as paintShape. At size 48 the radius is
            // 22.08 around (24, 24): the corner pixel lies about 33 away and gets 0, while the
            // middle pixels get 255.
            const double coverage = std::clamp(radius + 0.5 - std::hypot(x + 0.5 - centre, y + 0.5 - centre), 0.0, 1.0);
            alpha[static_cast<std::size_t>(y * size + x)] = static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    }
    return alpha;
}

IconImage iconEntry(RgbImage image, std::vector<std::uint8_t> alpha) {
    IconImage entry;
    entry.image = std::move(image);
    entry.alpha = std::move(alpha);
    entry.bitsPerPixel = 32;
    return entry;
}

GifPalette webPalette() {
    GifPalette palette{};
    // This is the inverse of webPaletteIndices: entry 192 is (255, 102, 0). Entries 216 to 255
    // stay black from the zero-initialised array.
    for (std::size_t i = 0; i < 216; ++i) {
        palette[i] = {static_cast<std::uint8_t>(i / 36 * 51), static_cast<std::uint8_t>(i / 6 % 6 * 51),
                      static_cast<std::uint8_t>(i % 6 * 51)};
    }
    return palette;
}

ByteBlock winkingGif() {
    // Both frames use the same size and colours, so the frames differ only in the right eye.
    const RgbImage open = toWebPalette(smileyFace(48, sunny, {150, 200, 250}, {90, 140, 220}));
    const RgbImage wink = toWebPalette(smileyFace(48, sunny, {150, 200, 250}, {90, 140, 220}, true));
    const std::vector<std::uint8_t> openFrame = webPaletteIndices(open);
    const std::vector<std::uint8_t> winkFrame = webPaletteIndices(wink);
    // Three open frames and one wink, each held 40 centiseconds: the eyes stay open 1.2 s, then
    // the face winks for 0.4 s, over and over.
    return writeLoopingGif(48, 48, webPalette(), {openFrame, openFrame, openFrame, winkFrame}, 40);
}

// An 8-bit RGBA PNG, Adam7-interlaced, of the image with the given opacity.
ByteBlock roundPng(const RgbImage& image, const std::vector<std::uint8_t>& alpha) {
    PngSpec spec;
    spec.width = image.width;
    spec.height = image.height;
    spec.colours = PngColours::RgbAlpha;
    spec.interlaced = true;
    // The loop runs over alpha, so alpha must hold width * height entries. Each pixel becomes four
    // interleaved bytes: R, G, B and opacity.
    for (std::size_t i = 0; i < alpha.size(); ++i)
        spec.samples.insert(spec.samples.end(), {image.rgb[3 * i], image.rgb[3 * i + 1], image.rgb[3 * i + 2], alpha[i]});
    spec.compressionLevel = 9;
    return writePngFile(spec);
}

}  // namespace

// File names are "<number>.<ext>", plus "-5.jpg" for a negative number and "default.jpg". Each
// description repeats the format, size and depth that its writer call is given.
std::vector<Sample> makeSamples() {
    std::vector<Sample> all;
    all.push_back({"10001.jpg", "JPEG, 100x100, colour: a smiling face",
                   writeJpeg(smileyFace(100, sunny, {255, 250, 220}, {255, 200, 150}), 90, false)});
    all.push_back({"10002.jpg", "JPEG, 140x140, greyscale: hills under the sun (larger than the box)",
                   writeJpeg(landscape(140, 140), 85, true)});
    all.push_back({"10003.bmp", "BMP, 80x64, 24 bits, bottom-up: circle, square and triangle",
                   writeBmp(shapes(80, 64), 24, false)});
    all.push_back({"10004.bmp", "BMP, 64x64, 8 bits (216-colour palette): a smiling face",
                   writeBmp(toWebPalette(smileyFace(64, rosy, {200, 230, 255}, {120, 170, 230})), 8, false)});
    all.push_back({"10005.bmp", "BMP, 120x90, 24 bits, top-down: hills under the sun",
                   writeBmp(landscape(120, 90), 24, true)});
    all.push_back({"10006.ico", "ICO, 48x48 and 32x32, 32 bits with alpha: a round face",
                   writeIco({iconEntry(smileyFace(48, mint, {255, 255, 255}, {220, 220, 220}), roundAlpha(48)),
                             iconEntry(smileyFace(32, mint, {255, 255, 255}, {220, 220, 220}), roundAlpha(32))})});
    all.push_back({"10007.cur", "CUR, 48x48, 32 bits, hot spot (24, 24): circle, square and triangle",
                   writeCur({iconEntry(shapes(48, 48), {})}, 24, 24)});
    all.push_back({"10008.pcx", "PCX, 90x90, 8 bits (216-colour palette): hills under the sun",
                   writePcx8(toWebPalette(landscape(90, 90)))});
    all.push_back({"10009.pcx", "PCX, 64x64, 1 bit: a black cat", writePcxMono(catFace(64))});
    all.push_back({"10010.gif", "GIF89a, 48x48, 4 frames looping: a winking face", winkingGif()});
    all.push_back({"10011.png", "PNG, 96x96, 8-bit RGBA, interlaced: a round face with see-through corners",
                   roundPng(smileyFace(96, sunny, {255, 240, 200}, {250, 190, 160}), roundAlpha(96))});
    all.push_back({"-5.jpg", "JPEG, 40x40, colour: a small face for a negative number (smaller than the box)",
                   writeJpeg(smileyFace(40, rosy, {230, 230, 255}, {190, 190, 240}), 90, false)});
    all.push_back({"default.jpg", "JPEG, 100x100: the outline shown for any other number",
                   writeJpeg(silhouette(100), 90, false)});
    return all;
}

}  // namespace samples
