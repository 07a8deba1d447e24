// PNG decoding throughput, in MB/s of 32-bit output pixels, of our decoder (libdeflate in
// place, or zlib a few rows at a time for the interlaced picture, to 0xAARRGGBB) against
// Qt's PNG reader converted to the same ARGB32 pixels and stb_image asked for four
// channels, on the same files in one run. Before timing, the
// three outputs are checked to be the same pixels; the ratios are printed at the end.
#include "PngInputs.h"
#include "PngPeers.h"
#include "picture/decode/DecodePng.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

std::size_t decodeWithOurs(ByteView bytes) {
    const auto picture = decodePng(bytes);
    return picture ? picture->argb.size() : 0;
}

std::size_t decodeWithQtPixels(ByteView bytes) {
    const QImage image = decodeWithQt(bytes);
    return static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
}

// Whether Qt's and stb_image's pixels are ours (stb_image's with red and blue swapped).
bool sameOutputs(const PngInput& in) {
    const auto ours = decodePng(in.bytes);
    const QImage qt = decodeWithQt(in.bytes);
    const std::vector<std::uint8_t> stb = stbPixels(in.bytes);
    if (!ours || ours->argb.size() != in.pixels || qt.width() != ours->width || qt.height() != ours->height ||
        stb.size() != in.pixels * 4)
        return false;
    for (int y = 0; y < qt.height(); ++y)
        if (std::memcmp(qt.constScanLine(y), ours->argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(ours->width),
                        static_cast<std::size_t>(ours->width) * 4) != 0)
            return false;
    for (std::size_t i = 0; i < in.pixels; ++i) {
        const std::uint32_t p = ours->argb[i];
        const std::uint32_t s = (std::uint32_t{stb[4 * i + 3]} << 24) | (std::uint32_t{stb[4 * i]} << 16) |
                                (std::uint32_t{stb[4 * i + 1]} << 8) | stb[4 * i + 2];
        if (p != s) return false;
    }
    return true;
}

class RateReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rates; // "file/decoder" -> bytes per second (median)

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (run.error_occurred || (aggregate && run.aggregate_name != "median")) continue;
            const auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end()) continue;
            double& slot = rates[run.run_name.function_name];
            if (aggregate || slot == 0.0) slot = rate->second.value;
        }
    }
};

// Goal: at least stb_image's rate on every picture (Qt's is shown beside it).
constexpr double goalOverStb = 1.0;

void printRatios(const std::map<std::string, double>& rates, const std::vector<PngInput>& inputs) {
    std::printf("\nMB/s of 32-bit pixels, and ratios (goal: ours/stb >= %.2fx on every picture)\n", goalOverStb);
    std::printf("%-12s %9s %9s %9s %9s %9s %7s\n", "file", "ours", "qt", "stb", "ours/qt", "ours/stb", "goal");
    int missed = 0;
    for (const PngInput& in : inputs) {
        auto rate = [&](const char* decoder) { return rates.at(in.name + "/" + decoder) / 1e6; };
        const double ours = rate("ours"), qt = rate("qt"), stb = rate("stb");
        const bool met = ours / stb >= goalOverStb;
        missed += met ? 0 : 1;
        std::printf("%-12s %9.1f %9.1f %9.1f %8.2fx %8.2fx %7s\n", in.name.c_str(), ours, qt, stb, ours / qt, ours / stb,
                    met ? "met" : "MISSED");
    }
    std::printf("%d goal(s) missed\n", missed);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<PngInput> inputs = benchPngs();
    for (const PngInput& in : inputs) {
        if (!sameOutputs(in)) {
            std::fprintf(stderr, "%s: the decoders do not give the same pixels\n", in.name.c_str());
            return 1;
        }
        const std::map<std::string, std::function<std::size_t(ByteView)>> decoders = {
            {"ours", decodeWithOurs}, {"qt", decodeWithQtPixels}, {"stb", decodeWithStb}};
        for (const auto& [name, decode] : decoders) {
            benchmark::RegisterBenchmark((in.name + "/" + name).c_str(), [&in, decode](benchmark::State& state) {
                for (auto _ : state) {
                    const std::size_t pixels = decode(in.bytes);
                    if (pixels != in.pixels) state.SkipWithError("decoding failed");
                    benchmark::DoNotOptimize(pixels);
                }
                state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                        static_cast<std::int64_t>(in.pixels * 4));
            });
        }
    }
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter.rates, inputs);
    return 0;
}
