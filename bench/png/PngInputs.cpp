/*
 * Builds the PNG benchmark inputs from drawn scenes. specOf sets the fields shared by every
 * variant, and the variants fill in samples for RGB (optionally interlaced), RGBA with radial
 * opacity, or 216-colour palette pictures. One input is a ready-made sample file. benchPng maps
 * each name to its bytes and expected pixel count, which the benchmark and the instruction counter
 * compare with each decoder's output.
 */
#include "PngInputs.h"

#include "standin/samples/Drawing.h"
#include "standin/samples/SampleSet.h"
#include "standin/samples/Scenes.h"
#include "tests/fixtures/PngWriter.h"

#include <cmath>

using samples::landscape;
using samples::shapes;
using samples::toWebPalette;
using samples::webPaletteIndices;

namespace {

PngSpec specOf(const RgbImage& image, PngColours colours) {
    PngSpec spec;
    spec.width = image.width;
    spec.height = image.height;
    spec.colours = colours;
    spec.everyFilter = true;
    return spec;
}

ByteBlock rgbPng(const RgbImage& image, bool interlaced) {
    PngSpec spec = specOf(image, PngColours::Rgb);
    spec.samples.assign(image.rgb.begin(), image.rgb.end());
    spec.interlaced = interlaced;
    return writePngFile(spec);
}

// Opacity falling off towards the corners, so every alpha value occurs.
ByteBlock rgbaPng(const RgbImage& image) {
    PngSpec spec = specOf(image, PngColours::RgbAlpha);
    // reach is the distance from the centre to a corner, so opacity falls to about 0 at the
    // corners.
    const double cx = image.width / 2.0, cy = image.height / 2.0, reach = std::hypot(cx, cy);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::size_t i = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                       static_cast<std::size_t>(x));
            // For 100 x 100, reach is about 70.7. Pixel (0,0), whose centre lies 69.3 away, gets
            // alpha of about 5, and pixel (49,49) gets about 252.
            const double alpha = 255.0 * (1.0 - std::hypot(x + 0.5 - cx, y + 0.5 - cy) / reach);
            spec.samples.insert(spec.samples.end(), {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2],
                                                     static_cast<std::uint16_t>(std::lround(alpha))});
        }
    return writePngFile(spec);
}

ByteBlock palettePng(const RgbImage& image) {
    const RgbImage reduced = toWebPalette(image);
    PngSpec spec = specOf(reduced, PngColours::Palette);
    // The indices come from the image already reduced to the web palette, in the same order as the
    // entries built below.
    for (std::uint8_t index : webPaletteIndices(reduced)) spec.samples.push_back(index);
    // Entry i has red i/36*51, green i/6%6*51 and blue i%6*51, six levels each from 0 to 255. For
    // example, i=215 gives 255, 255, 255.
    for (int i = 0; i < 216; ++i)
        spec.palette.push_back({static_cast<std::uint8_t>(i / 36 * 51), static_cast<std::uint8_t>(i / 6 % 6 * 51),
                                static_cast<std::uint8_t>(i % 6 * 51)});
    return writePngFile(spec);
}

// Takes the first sample whose file name ends in .png, or no bytes if there is none.
ByteBlock samplePng() {
    for (samples::Sample& sample : samples::makeSamples())
        if (sample.fileName.ends_with(".png")) return std::move(sample.bytes);
    return {};
}

} // namespace

std::vector<PngInput> benchPngs() {
    std::vector<PngInput> inputs;
    // This order sets the registration order and the order of rows in the ratio table.
    for (const char* name : {"avatar-rgb", "avatar-rgba", "palette", "interlaced", "photo-rgb", "photo-rgba"})
        inputs.push_back(benchPng(name));
    return inputs;
}

PngInput benchPng(const std::string& name) {
    if (name == "avatar-rgb") return {name, rgbPng(landscape(100, 100), false), 100 * 100};
    // The 96 x 96 pixel count is fixed here, not read from the sample, so the sample must have
    // that size for the pixel checks to pass.
    if (name == "avatar-rgba") return {name, samplePng(), 96 * 96};
    if (name == "palette") return {name, palettePng(landscape(640, 480)), 640 * 480};
    if (name == "interlaced") return {name, rgbPng(shapes(640, 480), true), 640 * 480};
    if (name == "photo-rgb") return {name, rgbPng(landscape(1200, 900), false), 1200 * 900};
    if (name == "photo-rgba") return {name, rgbaPng(landscape(2000, 2000)), 2000 * 2000};
    // An unknown name gives empty bytes, which PngInstructions reports as "no picture".
    return {};
}
