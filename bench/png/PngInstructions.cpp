// One decode of one PNG benchmark picture, for counting its instructions under callgrind
// (instructions.sh): the decoder runs once to warm up, then once more inside
// measuredDecode, the only function callgrind collects.
//   bench_png_instructions PICTURE DECODER    (PICTURE as named in PngInputs.h; DECODER ours, qt or stb)
#include "PngInputs.h"
#include "PngPeers.h"
#include "picture/decode/DecodePng.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

using Decoder = std::function<std::size_t(ByteView)>;

std::size_t decodeWithOurs(ByteView bytes) {
    const auto picture = decodePng(bytes);
    return picture ? picture->argb.size() : 0;
}

std::size_t decodeWithQtPixels(ByteView bytes) {
    const QImage image = decodeWithQt(bytes);
    return static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
}

[[gnu::noinline]] std::size_t measuredDecode(const Decoder& decode, ByteView bytes) { return decode(bytes); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE DECODER\n", argv[0]);
        return 2;
    }
    const std::string picture = argv[1], name = argv[2];
    const Decoder decode = name == "ours" ? Decoder(decodeWithOurs)
                           : name == "qt" ? Decoder(decodeWithQtPixels)
                           : name == "stb" ? Decoder(decodeWithStb)
                                           : Decoder();
    if (!decode) {
        std::fprintf(stderr, "no decoder %s\n", name.c_str());
        return 2;
    }
    const PngInput in = benchPng(picture);
    if (in.bytes.empty()) {
        std::fprintf(stderr, "no picture %s\n", picture.c_str());
        return 2;
    }
    const bool read = decode(in.bytes) == in.pixels && measuredDecode(decode, in.bytes) == in.pixels;
    if (!read) std::fprintf(stderr, "%s does not read %s\n", name.c_str(), picture.c_str());
    return read ? 0 : 1;
}
