#pragma once
// Small GIFs for the tests, and reading back what was decoded.
#include "picture/decode/DecodedPicture.h"
#include "tests/fixtures/GifWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Names a table case after its `name` field.
struct CaseName {
    template <typename T> std::string operator()(const testing::TestParamInfo<T>& c) const {
        return c.param.name;
    }
};

// A frame of w x h pixels, pixel (x, y) = pick(x, y).
template <typename Pick> GifFrameSpec frameOf(int w, int h, Pick pick) {
    GifFrameSpec f;
    f.width = w;
    f.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.indices.push_back(static_cast<std::uint8_t>(pick(x, y)));
    return f;
}

inline GifFrameSpec solidFrame(int w, int h, int index) {
    return frameOf(w, h, [index](int, int) { return index; });
}

// A screen of w x h with a global table of 16 ramp colours and the given frames.
inline GifSpec gifOf(int w, int h, std::vector<GifFrameSpec> frames) {
    GifSpec spec;
    spec.width = w;
    spec.height = h;
    spec.globalColours = rampColours(16);
    spec.frames = std::move(frames);
    return spec;
}

inline std::uint32_t rgbOf(const GifRgb& c) {
    return (std::uint32_t{c[0]} << 16) | (std::uint32_t{c[1]} << 8) | c[2];
}

// The 0x00RRGGBB colour of ramp entry i.
inline std::uint32_t ramp(int i) {
    return rgbOf(rampColours(256)[static_cast<std::size_t>(i)]);
}

inline std::uint8_t paletteIndexAt(const DecodedPicture& p, int x, int y) {
    return p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                    static_cast<std::size_t>(x)];
}

// The 0x00RRGGBB colour of a canvas pixel.
inline std::uint32_t canvasAt(const DecodedPicture& canvas, int x, int y) {
    return canvas.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width) +
                       static_cast<std::size_t>(x)] &
           0xFFFFFFu;
}
