// What a PNG decode asks of memory. A header over the limit on inflated rows fails before
// anything is allocated (CountingAllocator.cpp watches every operator new); the
// largest pictures the limits allow raise the peak by their pixels and little more,
// since no second copy of the image is held (measured in a child, from its peak resident
// size on Linux).
#include "bytes/CheckedSize.h"
#include "picture/decode/DecodePng.h"
#include "tests/decoders/CountingAllocator.h"
#include "tests/fixtures/PngWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#if defined(__linux__)
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#endif

#include "tests/decoders/UnderAsan.h"

namespace {

// One colour, 0xFF12569A once decoded, at either bit depth.
constexpr std::array<std::uint16_t, 4> colour16 = {0x1234, 0x5678, 0x9ABC, 0xFFFF};
constexpr std::array<std::uint16_t, 4> colour8 = {0x12, 0x56, 0x9A, 0xFF};
constexpr std::uint32_t colourDecoded = 0xFF12569A;

// 16-bit RGBA: 8 bytes a pixel and a filter byte a row inflated, against 4 a pixel
// decoded. 8192 x 4096 inflates to exactly the decode limit plus a byte a row; one row
// more is past it, though its pixels (128 MiB) are well within the decode limit.
TEST(PngMemory, RowsPastTheirLimitFailBeforeAnythingIsAllocated) {
    const ByteBlock over = writeSolidPngFile(8192, 4097, 16, false, colour16);
    ASSERT_LE(std::uint64_t{8192} * 4097 * 4, maxDecodedBytes);
    ASSERT_GT(std::uint64_t{4097} * (8192 * 8 + 1), maxDecodedBytes + 4097);
    bool decoded = true;
    const std::size_t largest =
        largestAllocationOf([&] { decoded = decodePng(over).has_value(); }, std::size_t{16} << 20);
    EXPECT_FALSE(decoded);
    EXPECT_LT(largest, std::size_t{1} << 20) << "the decoder asked for " << largest << " bytes";
}

#if defined(__linux__)
std::uint64_t peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

// How far decoding raises the peak resident size of a child, or nothing when the decode
// failed or the peak could not be read.
std::optional<std::uint64_t> peakGrowthOfDecoding(const ByteBlock& png, std::uint32_t colour) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from what is resident now
        const std::uint64_t before = peakResidentBytes();
        const auto picture = decodePng(png);
        std::uint64_t growth = peakResidentBytes() - before;
        if (!picture || before == 0 || picture->argb.front() != colour || picture->argb.back() != colour)
            growth = UINT64_MAX;
        const bool written = write(pipeEnds[1], &growth, sizeof growth) == sizeof growth;
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::uint64_t growth = UINT64_MAX;
    const bool gotGrowth = child > 0 && read(pipeEnds[0], &growth, sizeof growth) == sizeof growth;
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    if (!gotGrowth || growth == UINT64_MAX)
        return std::nullopt;
    return growth;
}
#endif

// The largest pictures of each road: a one-colour RGBA picture of 8000 x 8000 (a 265 KB
// file, read in place), the largest 16-bit one and the largest interlaced one (both
// streamed). Each raises the peak by at most its pixels and 64 MiB. (Under ASan, whose
// shadow memory grows with every allocation, the pictures are decoded and checked, and
// the release build measures the peak.)
TEST(PngMemory, LargestPicturesRaiseThePeakByTheirPixels) {
#if !defined(__linux__)
    GTEST_SKIP() << "the peak resident size is read from /proc";
#else
    const struct {
        const char* what;
        int width, height, bitDepth;
        bool interlaced;
    } cases[] = {{"8000 x 8000 RGBA, 8 bits", 8000, 8000, 8, false},
                 {"8192 x 4096 RGBA, 16 bits", 8192, 4096, 16, false},
                 {"8192 x 8191 RGBA, 8 bits, interlaced", 8192, 8191, 8, true}};
    for (const auto& c : cases) {
        const ByteBlock png =
            writeSolidPngFile(c.width, c.height, c.bitDepth, c.interlaced, c.bitDepth == 16 ? colour16 : colour8);
        const auto growth = peakGrowthOfDecoding(png, colourDecoded);
        ASSERT_TRUE(growth) << c.what << ": not decoded";
        const std::uint64_t pixels = std::uint64_t{4} * static_cast<std::uint64_t>(c.width) *
                                     static_cast<std::uint64_t>(c.height);
#ifndef TAVIMOR_UNDER_ASAN
        EXPECT_LE(*growth, pixels + (std::uint64_t{64} << 20)) << c.what << ": " << png.size() << " bytes of file";
#endif
        std::printf("%s (%zu bytes of file): peak +%.1f MiB for %.1f MiB of pixels\n", c.what, png.size(),
                    static_cast<double>(*growth) / (1 << 20), static_cast<double>(pixels) / (1 << 20));
    }
#endif
}

} // namespace
