// Decode throughput of our still picture decoders against Qt, stb_image, plain
// libjpeg-turbo and SDL2_image (PCX) on the same files, in one run; prints ours/peer
// ratios at the end.
//   bench_decode [--benchmark_min_time=0.3] [--benchmark_repetitions=3] ...
#include "BenchInputs.h"
#include "PeerDecoders.h"
#include "RatioReport.h"
#include "picture/decode/DecodeBmp.h"
#include "picture/decode/DecodeIcon.h"
#include "picture/decode/DecodeJpeg.h"
#include "picture/decode/DecodePcx.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

using Decoder = std::function<int(ByteView)>;

int widthOf(const std::optional<DecodedPicture>& picture) { return picture ? picture->width : 0; }

Decoder oursFor(const std::string& format) {
    if (format == "jpeg") return [](ByteView b) { return widthOf(decodeJpeg(b)); };
    if (format == "bmp24" || format == "bmp8") return [](ByteView b) { return widthOf(decodeBmp(b)); };
    if (format == "ico") return [](ByteView b) { return widthOf(decodeIconOrCursor(b)); };
    return [](ByteView b) { return widthOf(decodePcx(b)); };
}

struct Peer {
    std::string name;
    Decoder decode;
    bool readsBmp = false; // a BMP of the same pixels, for a format the peer cannot read
};

// The peers for a format.
std::vector<Peer> peersFor(const std::string& format) {
    const Decoder qtBmp = [](ByteView b) { return decodeWithQt(b, "BMP"); };
    if (format == "jpeg")
        return {{"qt", [](ByteView b) { return decodeWithQt(b, "JPEG"); }},
                {"stb", decodeWithStb},
                {"libjpeg", decodeWithLibjpeg}};
    if (format == "ico") return {{"qt", [](ByteView b) { return decodeWithQt(b, "ICO"); }}};
    if (format == "bmp8")
        return {{"qt", qtBmp},
                {"qt+rgb", [](ByteView b) { return decodeWithQt(b, "BMP", true); }},
                {"stb", decodeWithStb}};
    if (format == "pcx8" || format == "pcxmono")
        return {{"sdl", decodePcxWithSdl}, {"qt-bmp", qtBmp, true}, {"stb-bmp", decodeWithStb, true}};
    return {{"qt", qtBmp}, {"stb", decodeWithStb}};
}

void registerOne(const BenchInput& input, const std::string& decoderName, const Decoder& decode,
                 const ByteBlock& file) {
    const std::string name =
        input.format + "/" + std::to_string(input.size) + "/" + decoderName;
    if (decode(file) != input.size) {
        std::fprintf(stderr, "skipped %s: the decoder does not read this file\n", name.c_str());
        return;
    }
    const auto outputBytes = static_cast<std::int64_t>(input.size) * input.size * 3;
    benchmark::RegisterBenchmark(name.c_str(), [decode, &file, outputBytes](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(decode(file));
        state.SetBytesProcessed(state.iterations() * outputBytes);
    })->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // Qt's image plugins
    benchmark::Initialize(&argc, argv);
    static const std::vector<BenchInput> inputs = makeBenchInputs({40, 100, 140, 2000});
    for (const BenchInput& input : inputs) {
        registerOne(input, "ours", oursFor(input.format), input.ours);
        for (const Peer& peer : peersFor(input.format))
            registerOne(input, peer.name, peer.decode, peer.readsBmp ? input.peerBmp : input.ours);
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter.rates);
    return 0;
}
