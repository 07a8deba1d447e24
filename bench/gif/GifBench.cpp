// GIF decoding throughput, in MB/s of pixels (one byte a pixel: every image's width x
// height), of our reader against giflib's DGifSlurp, and of our animator (every image
// drawn onto the 32-bit canvas) against stb_image's GIF loader (every frame composited
// into RGBA), on the same files in one run; the ratios are printed at the end.
#include "GifInputs.h"
#include "GifPeers.h"
#include "picture/animation/GifAnimator.h"
#include "picture/decode/GifStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

// Reads the screen descriptor, then steps the stream through the images and sums width x height. A
// file with no screen, or with no images, gives 0, which the benchmark reports as a failed decode.
std::size_t readAllImages(ByteView bytes) {
    const std::optional<GifScreen> screen = readGifScreen(bytes);
    if (!screen)
        return 0;
    GifStream stream(bytes, *screen);
    GifImage image;
    std::size_t pixels = 0;
    // Stops at the first result that is not an image, whether the end or an error, so the count
    // covers only the images read before that point.
    while (stream.next(image) == GifStream::Result::Image)
        pixels += static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    return pixels;
}

// One pass over the images, each drawn onto the canvas.
std::size_t playAllImages(ByteView bytes, std::size_t images) {
    // The ByteBlock is built from the view inside the timed loop, so its construction counts
    // towards the canvas rate.
    const auto animator = GifAnimator::open(ByteBlock(bytes.begin(), bytes.end()));
    if (!animator)
        return 0;
    std::size_t pixels = 0;
    // The loop is capped at the image count that imageCount found outside the timing, and it also
    // ends as soon as readNext fails.
    for (std::size_t i = 0; i < images && animator->readNext(); ++i) {
        animator->drawImage();
        // This adds the whole canvas for each image rather than the image's own area. The sum only
        // serves as the nonzero check, because the rate comes from in.pixels.
        pixels += animator->canvas().argb.size();
    }
    return pixels;
}

// Walks the stream the same way readAllImages does, to give the canvas decoder its image count
// before any timing starts.
std::size_t imageCount(ByteView bytes) {
    const std::optional<GifScreen> screen = readGifScreen(bytes);
    GifStream stream(bytes, *screen);
    GifImage image;
    std::size_t n = 0;
    while (stream.next(image) == GifStream::Result::Image)
        ++n;
    return n;
}

class RateReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rates; // "file/decoder" -> bytes per second (median)

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            // Runs that errored are skipped, and so are aggregates other than the median (mean,
            // stddev).
            if (run.error_occurred || (aggregate && run.aggregate_name != "median"))
                continue;
            const auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end())
                continue;
            // The first plain run fills the slot, and a median aggregate always overwrites it.
            // With --benchmark_repetitions=3 the median wins; with a single run, that run's rate
            // is kept.
            double& slot = rates[run.run_name.function_name];
            if (aggregate || slot == 0.0)
                slot = rate->second.value;
        }
    }
};

// Each input needs a rate for all four decoders, because std::map::at throws std::out_of_range for
// a missing name.
void printRatios(const std::map<std::string, double>& rates, const std::vector<GifInput>& inputs) {
    std::printf("\nMB/s of pixels, and ratios (goal: reader >= 2x giflib, canvas > stb_image)\n");
    std::printf("%-8s %9s %9s %9s %9s %14s %14s\n", "file", "reader", "giflib", "canvas", "stb",
                "reader/giflib", "canvas/stb");
    for (const GifInput& in : inputs) {
        auto rate = [&](const char* decoder) { return rates.at(in.name + "/" + decoder) / 1e6; };
        const double reader = rate("reader"), giflib = rate("giflib"), canvas = rate("canvas"),
                     stb = rate("stb");
        // The goal is missed unless reader >= 2 x giflib and canvas > stb. For example, reader 300
        // against giflib 140 gives 2.14x, which meets it.
        std::printf("%-8s %9.1f %9.1f %9.1f %9.1f %13.2fx %13.2fx %s\n", in.name.c_str(), reader,
                    giflib, canvas, stb, reader / giflib, canvas / stb,
                    reader >= 2 * giflib && canvas > stb ? "" : "(goal missed)");
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<GifInput> inputs = benchGifs();
    for (const GifInput& in : inputs) {
        const std::size_t images = imageCount(in.bytes);
        const std::map<std::string, std::function<std::size_t(ByteView)>> decoders = {
            {"reader", readAllImages},
            {"giflib", decodeWithGiflib},
            {"canvas", [images](ByteView b) { return playAllImages(b, images); }},
            {"stb", decodeWithStb}};
        for (const auto& [name, decode] : decoders) {
            benchmark::RegisterBenchmark(
                (in.name + "/" + name).c_str(), [&in, decode](benchmark::State& state) {
                    for (auto _ : state) {
                        const std::size_t pixels = decode(in.bytes);
                        // A zero result marks the run as errored, so RateReporter leaves it out.
                        if (pixels == 0)
                            state.SkipWithError("decoding failed");
                        benchmark::DoNotOptimize(pixels);
                    }
                    // Every decoder is credited with the same bytes, the input's summed image
                    // areas, so their rates compare directly. For the avatar that is 12 x 100 x
                    // 100 = 120000 per iteration.
                    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                            static_cast<std::int64_t>(in.pixels));
                });
        }
    }
    // Registration comes first, so flags such as --benchmark_filter apply to the benchmarks
    // already registered.
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter.rates, inputs);
    return 0;
}
