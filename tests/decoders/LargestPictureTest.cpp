// Each format's largest picture the decode limit allows, decoded as a box decodes it, in
// a child process: within an address space of 2 GiB (the shipped 32-bit Windows
// program's) it is ready to draw and raises the peak resident memory by at most its
// pixels plus 64 MiB; where only half its pixels can be had, it decodes to nothing and the
// child goes on; an animation whose worker runs out of memory ends, and the child goes on.
#include "picture/BoxDecoders.h"
#include "bytes/CheckedSize.h"
#include "picture/animation/ReadyPicture.h"
#include "tests/fixtures/LargestPictures.h"
#include "tests/fixtures/MemoryChild.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <utility>
#include <sstream>

namespace {

using namespace memorychild;

constexpr std::uint64_t mib = 1 << 20;
constexpr std::uint64_t twoGiB = std::uint64_t{2} << 30;

const std::vector<LargestPicture>& pictures() {
    static const std::vector<LargestPicture> made = largestPictures();
    return made;
}

// The first frame of an animation, waited for.
std::shared_ptr<const ReadyPicture> firstFrame(BoxAnimation& animation) {
    std::promise<void> shown;
    bool told = false;
    animation.start([&] { if (!std::exchange(told, true)) shown.set_value(); }, {});
    shown.get_future().wait();
    auto frame = animation.currentFrame();
    animation.stop();
    return frame;
}

// In the child: decodes and readies the picture; "ok <peak growth>" or what went wrong.
std::string showAndMeasure(const LargestPicture& p) {
    if (!capAddressSpace(twoGiB)) return "no cap";
    if (!resetPeakResident()) return "no peak reset";
    const std::uint64_t before = statusBytes("VmRSS");
    DecodedForBox decoded = decodeForBox(defaultBoxDecoders(), ByteView(p.bytes), true);
    if (decoded.format != p.format) return "format not recognised";
    std::shared_ptr<const ReadyPicture> ready;
    if (p.animated && decoded.animation) ready = firstFrame(*decoded.animation);
    if (!p.animated && decoded.still)
        ready = std::make_shared<const ReadyPicture>(makeReadyPicture(*decoded.still));
    if (!ready) return "nothing to show";
    if (ready->naturalWidth != p.width || ready->naturalHeight != p.height || ready->image.empty())
        return "shown at the wrong size";
    return "ok " + std::to_string(statusBytes("VmHWM") - before);
}

// Every reader holds the pixels and little else: the PNG reader inflates into the pixel
// array itself or a few rows at a time.
std::uint64_t peakBound(const LargestPicture& p) {
    return p.pixelBytes + 64 * mib;
}

TEST(LargestPicture, EachIsShownWithin2GiBAndRaisesThePeakByAtMostItsPixelsPlus64MiB) {
    std::printf("%-24s %11s %11s %11s\n", "picture", "pixels MiB", "peak MiB", "bound MiB");
    for (const LargestPicture& p : pictures()) {
        const ChildEnd end = inChild([&p] { return showAndMeasure(p); });
        ASSERT_TRUE(end.exited) << p.name << ": " << end.describe();
        ASSERT_EQ(end.text.rfind("ok ", 0), 0u) << p.name << ": " << end.text;
        const std::uint64_t growth = std::stoull(end.text.substr(3));
        std::printf("%-24s %11.1f %11.1f %11.1f\n", p.name.c_str(), double(p.pixelBytes) / mib,
                    double(growth) / mib, double(peakBound(p)) / mib);
        EXPECT_LE(growth, peakBound(p)) << p.name;
        EXPECT_GE(growth, p.pixelBytes / 2) << p.name << ": the picture was never decoded whole";
    }
}

TEST(LargestPicture, WhereItsPixelsCannotBeHadItDecodesToNothingAndTheProgramGoesOn) {
    if (!addressSpaceCapHolds()) GTEST_SKIP() << "no address-space cap holds here (qemu user mode)";
    for (const LargestPicture& p : pictures()) {
        const ChildEnd end = inChild([&p] {
            if (!capAddressSpace(addressSpaceBytes() + p.pixelBytes / 2)) return std::string("no cap");
            const DecodedForBox decoded = decodeForBox(defaultBoxDecoders(), ByteView(p.bytes), true);
            if (decoded.format != p.format) return std::string("format not recognised");
            return std::string(decoded.still || decoded.animation ? "decoded" : "nothing");
        });
        EXPECT_TRUE(end.exited && end.text == "nothing") << p.name << ": " << end.describe();
    }
}

// The canvas is had, the first image's pixels are not: the worker ends, tells its end,
// and hands over no frame.
TEST(LargestPicture, AnAnimationWhoseWorkerRunsOutOfMemoryEndsAndTheProgramGoesOn) {
    if (!addressSpaceCapHolds()) GTEST_SKIP() << "no address-space cap holds here (qemu user mode)";
    for (const LargestPicture& p : pictures()) {
        if (!p.animated) continue;
        const ChildEnd end = inChild([&p] {
            DecodedForBox decoded = decodeForBox(defaultBoxDecoders(), ByteView(p.bytes), true);
            if (!decoded.animation) return std::string("no animation");
            if (!capAddressSpace(addressSpaceBytes() + 16 * mib)) return std::string("no cap");
            std::promise<void> ended;
            decoded.animation->start([] {}, [&] { ended.set_value(); });
            ended.get_future().wait();
            const bool framed = decoded.animation->currentFrame() != nullptr;
            decoded.animation->stop();
            return std::string(framed ? "a frame" : "ended");
        });
        EXPECT_TRUE(end.exited && end.text == "ended") << p.name << ": " << end.describe();
    }
}

} // namespace
