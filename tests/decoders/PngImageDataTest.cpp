// A PNG's image data as common readers take it. Data that inflates past the last row,
// or a stream that stops after the last row with no final deflate block, still shows
// the picture; data that stops before the last row does not. Each on both roads: plain
// pictures inflated in place (libdeflate, and zlib where libdeflate refuses) and
// interlaced ones streamed (zlib).
#include "picture/decode/DecodePng.h"
#include "tests/fixtures/PngWriter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Argb = std::vector<std::uint32_t>;

struct Kind {
    const char* what;
    PngColours colours;
    int bitDepth;
    bool interlaced;
};

// RGB 8 bits (pixel rows wider than filtered rows), RGBA 16 bits (narrower), and
// interlaced RGB.
constexpr Kind kinds[] = {{"rgb 8", PngColours::Rgb, 8, false},
                          {"rgba 16", PngColours::RgbAlpha, 16, false},
                          {"interlaced rgb 8", PngColours::Rgb, 8, true}};

// A 13 x 9 picture whose samples all differ from their neighbours, every filter in use.
PngSpec patterned(const Kind& kind, int height = 9) {
    PngSpec spec;
    spec.width = 13;
    spec.height = height;
    spec.colours = kind.colours;
    spec.bitDepth = kind.bitDepth;
    spec.interlaced = kind.interlaced;
    spec.everyFilter = true;
    const int channels = kind.colours == PngColours::Rgb ? 3 : 4;
    const unsigned values = 1u << kind.bitDepth;
    for (int i = 0; i < spec.width * spec.height * channels; ++i)
        spec.samples.push_back(static_cast<std::uint16_t>((static_cast<unsigned>(i) * 2654435761u >> 9) % values));
    return spec;
}

// The pixels the spec stands for, worked out from its samples.
Argb pixelsOf(const PngSpec& spec) {
    const std::size_t channels = spec.colours == PngColours::Rgb ? 3 : 4;
    const unsigned shift = spec.bitDepth == 16 ? 8 : 0;
    Argb argb;
    for (std::size_t i = 0; i < spec.samples.size(); i += channels) {
        const std::uint16_t* p = spec.samples.data() + i;
        const std::uint32_t alpha = channels == 4 ? p[3] >> shift : 0xFF;
        argb.push_back(alpha << 24 | std::uint32_t{p[0]} >> shift << 16 | std::uint32_t{p[1]} >> shift << 8 |
                       std::uint32_t{p[2]} >> shift);
    }
    return argb;
}

::testing::AssertionResult shows(const ByteBlock& png, const Argb& expected) {
    const auto picture = decodePng(png);
    if (!picture) return ::testing::AssertionFailure() << "not decoded";
    if (picture->argb != expected) return ::testing::AssertionFailure() << "other pixels";
    return ::testing::AssertionSuccess();
}

// The file with its header's height changed (the IHDR CRC made right again).
ByteBlock withHeight(ByteBlock png, int height) {
    png[8 + 8 + 6] = static_cast<std::uint8_t>(height >> 8);
    png[8 + 8 + 7] = static_cast<std::uint8_t>(height);
    fixPngChunkCrc(png, 8);
    return png;
}

// Bytes past the last row, a few or more than a batch the streaming road inflates at
// once: the picture shows, with or without a final block after them.
TEST(PngImageData, DataPastTheLastRowShowsThePicture) {
    for (const Kind& kind : kinds) {
        for (const std::size_t extra : {1u, 100u, 200000u}) {
            for (const bool noFinalBlock : {false, true}) {
                PngSpec spec = patterned(kind);
                spec.extraInflatedBytes = extra;
                spec.noFinalBlock = noFinalBlock;
                EXPECT_TRUE(shows(writePngFile(spec), pixelsOf(spec)))
                    << kind.what << ", " << extra << " bytes more" << (noFinalBlock ? ", no final block" : "");
            }
        }
    }
}

// A header declaring fewer rows than the data holds shows the rows it declares.
TEST(PngImageData, HeaderWithFewerRowsShowsThoseRows) {
    for (const Kind& kind : kinds) {
        if (kind.interlaced) // Adam7 lays its passes out by the declared height
            continue;
        EXPECT_TRUE(shows(withHeight(writePngFile(patterned(kind)), 8), pixelsOf(patterned(kind, 8)))) << kind.what;
    }
}

// A stream that stops after a sync flush, with no final block and no Adler-32, shows
// the picture when every row is there.
TEST(PngImageData, StreamWithNoFinalBlockShowsThePicture) {
    for (const Kind& kind : kinds) {
        for (const std::size_t idatBytes : {8192u, 5u}) {
            PngSpec spec = patterned(kind);
            spec.noFinalBlock = true;
            spec.idatBytes = idatBytes;
            EXPECT_TRUE(shows(writePngFile(spec), pixelsOf(spec))) << kind.what << ", IDAT chunks of " << idatBytes;
        }
    }
}

// Data that stops before the last row fails, whether its stream ends with a final
// block or just stops, and whatever comes after it in the file.
TEST(PngImageData, DataThatStopsBeforeTheLastRowFails) {
    for (const Kind& kind : kinds) {
        for (const bool noFinalBlock : {false, true}) {
            PngSpec spec = patterned(kind);
            spec.noFinalBlock = noFinalBlock;
            const ByteBlock whole = writePngFile(spec);
            ASSERT_TRUE(decodePng(whole));
            EXPECT_FALSE(decodePng(withHeight(whole, 10))) << kind.what << (noFinalBlock ? ", no final block" : "");
            EXPECT_FALSE(decodePng(withHeight(whole, 200))) << kind.what << (noFinalBlock ? ", no final block" : "");
        }
    }
}

} // namespace
