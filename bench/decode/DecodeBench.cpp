// Decode throughput of our still picture decoders against Qt, stb_image, plain
// libjpeg-turbo and SDL2_image (PCX) on the same files, in one run; prints ours/peer
// ratios at the end.
//   bench_decode [--benchmark_min_time=0.3] [--benchmark_repetitions=3] ...
#include "BenchInputs.h"
#include "Decoders.h"
#include "RatioReport.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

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
