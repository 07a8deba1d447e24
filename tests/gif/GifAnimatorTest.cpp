// Playing a GIF's images onto the canvas, step by step: disposal, transparency,
// offsets, looping, and streams that end or break.
#include "picture/animation/GifAnimator.h"
#include "tests/gif/GifChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The canvas colour before anything is drawn, as canvasAt reports it, in 0xRRGGBB form.
constexpr std::uint32_t white = 0xFFFFFF;

// Writes the spec out as GIF bytes and opens them. Tests check the result before use when the
// bytes may be refused.
std::unique_ptr<GifAnimator> animatorOf(const GifSpec& spec) {
    return GifAnimator::open(writeGif(spec));
}

// Reads and draws n images; false as soon as one cannot be read.
bool play(GifAnimator& animator, int n) {
    for (int i = 0; i < n; ++i) {
        if (!animator.readNext())
            return false;
        animator.drawImage();
    }
    return true;
}

// Takes the frame by value, so the caller's spec is left as it was and only the returned copy has
// the new position.
GifFrameSpec at(GifFrameSpec frame, int left, int top) {
    frame.left = left;
    frame.top = top;
    return frame;
}

// One disposal method and the colour that pixel (1, 1) must have once the image after the covering
// one is drawn.
struct DisposalCase {
    int disposal;
    std::uint32_t underAfterNext; // colour at (1, 1) once the next image is drawn
};

class GifDisposal : public testing::TestWithParam<DisposalCase> {};

// Canvas 4 x 4 filled with colour 1, then a 2 x 2 image of colour 2 at (1, 1), then a 1 x 1 image
// at (0, 0). The parameter's disposal on the middle image decides what (1, 1) and (2, 2) show
// after the third image. The pixel at (0, 0) lies outside the covered square, so it shows the
// third image whatever the disposal.
TEST_P(GifDisposal, TwoAndThreeRestoreWhatTheImageCovered) {
    GifFrameSpec covering = at(solidFrame(2, 2, 2), 1, 1);
    covering.disposal = GetParam().disposal;
    const auto animator =
        animatorOf(gifOf(4, 4, {solidFrame(4, 4, 1), covering, at(solidFrame(1, 1, 3), 0, 0)}));
    ASSERT_TRUE(animator);
    ASSERT_TRUE(play(*animator, 2));
    EXPECT_EQ(canvasAt(animator->canvas(), 1, 1), ramp(2));
    ASSERT_TRUE(play(*animator, 1));
    EXPECT_EQ(canvasAt(animator->canvas(), 1, 1), GetParam().underAfterNext);
    EXPECT_EQ(canvasAt(animator->canvas(), 2, 2), GetParam().underAfterNext);
    EXPECT_EQ(canvasAt(animator->canvas(), 0, 0), ramp(3));
}

// Disposals 0 and 1 leave colour 2 in place; 2 and 3 give back colour 1, which lay under the
// covering image. Each case's test name comes from its disposal number.
INSTANTIATE_TEST_SUITE_P(Tables, GifDisposal,
                         testing::Values(DisposalCase{0, ramp(2)}, DisposalCase{1, ramp(2)},
                                         DisposalCase{2, ramp(1)}, DisposalCase{3, ramp(1)}),
                         [](const testing::TestParamInfo<DisposalCase>& c) {
                             return "disposal_" + std::to_string(c.param.disposal);
                         });

// The first image is 2 x 1 at (1, 0) on a 3 x 1 canvas, so (0, 0) still shows the starting white.
// Its disposal 3 clears (1, 0) and (2, 0) back to white before the second image. The third image
// then repaints only (1, 0), and (2, 0) stays white.
TEST(GifAnimator, DisposalRestoresOnlyOnceAndTheWhiteStart) {
    GifFrameSpec first = at(solidFrame(2, 1, 4), 1, 0);
    first.disposal = 3;
    const auto animator = animatorOf(
        gifOf(3, 1, {first, at(solidFrame(1, 1, 5), 0, 0), at(solidFrame(1, 1, 6), 1, 0)}));
    ASSERT_TRUE(play(*animator, 1));
    EXPECT_EQ(canvasAt(animator->canvas(), 0, 0), white);
    ASSERT_TRUE(play(*animator, 2));
    EXPECT_EQ(canvasAt(animator->canvas(), 0, 0), ramp(5));
    EXPECT_EQ(canvasAt(animator->canvas(), 1, 0), ramp(6));
    EXPECT_EQ(canvasAt(animator->canvas(), 2, 0), white);
}

TEST(GifAnimator, TransparentColourLetsTheCanvasShowThrough) {
    // The pixels' indices are 0, 1, 2, 3, and index 1 is the transparent one.
    GifFrameSpec holes = frameOf(4, 1, [](int x, int) { return x; });
    holes.transparent = true;
    holes.transparentIndex = 1;
    // Entry 3 has the transparent entry's colour: pixels are left out by colour.
    holes.localColours = {{9, 9, 9}, {50, 60, 70}, {1, 2, 3}, {50, 60, 70}};
    GifFrameSpec next = holes; // no control extension: transparency still holds
    next.withControl = false;
    next.localColours[0] = {8, 8, 8};
    const auto animator = animatorOf(gifOf(4, 1, {solidFrame(4, 1, 7), holes, next}));
    ASSERT_TRUE(play(*animator, 2));
    // Indices 1 and 3 share a colour, so both let colour 7 show through; indices 0 and 2 draw
    // their own colours.
    const std::vector<std::uint32_t> expected = {0x090909, ramp(7), 0x010203, ramp(7)};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(canvasAt(animator->canvas(), x, 0), expected[static_cast<std::size_t>(x)]) << x;
    ASSERT_TRUE(play(*animator, 1));
    // Index 0 now draws its new entry while index 1 still shows what was under it, so the earlier
    // control values carry over to this image.
    EXPECT_EQ(canvasAt(animator->canvas(), 0, 0), 0x080808u);
    EXPECT_EQ(canvasAt(animator->canvas(), 1, 0), ramp(7));
}

struct TransparencyCase {
    std::string name;
    bool flag;
    std::uint8_t index;
    std::vector<std::uint32_t> expected; // the row once drawn over ramp(7)
};

class GifTransparentIndex : public testing::TestWithParam<TransparencyCase> {};

// Pixels of indices 0..4 and 9 over a table of four entries (4 and 9 lie beyond it and
// read as black). Whatever the index and flag, every canvas pixel stays opaque.
TEST_P(GifTransparentIndex, LeavesOutOnlyWhatItNamesAndKeepsTheCanvasOpaque) {
    // Six pixels, one for each index in the list; entries 0 and 2 of the table are black.
    const std::vector<std::uint8_t> indices = {0, 1, 2, 3, 4, 9};
    GifFrameSpec holes = frameOf(6, 1, [&](int x, int) { return indices[static_cast<std::size_t>(x)]; });
    holes.transparent = GetParam().flag;
    holes.transparentIndex = GetParam().index;
    holes.localColours = {{0, 0, 0}, {1, 2, 3}, {0, 0, 0}, {4, 5, 6}};
    const auto animator = animatorOf(gifOf(6, 1, {solidFrame(6, 1, 7), holes}));
    ASSERT_TRUE(play(*animator, 2));
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(canvasAt(animator->canvas(), x, 0),
                  GetParam().expected[static_cast<std::size_t>(x)])
            << x;
        // Each canvas word keeps its alpha in the top byte, which must be 0xFF whether or not a
        // pixel was left out.
        EXPECT_EQ(animator->canvas().argb[static_cast<std::size_t>(x)] >> 24, 0xFFu) << x;
    }
}

const std::uint32_t under = ramp(7);

// With the flag off, nothing is left out. With it on and the index inside the table, every pixel
// of that entry's colour is left out: index 0 takes the black entries and the indices that read as
// black. With the index at or beyond the table size, only pixels of that very index are left out.
INSTANTIATE_TEST_SUITE_P(
    Tables, GifTransparentIndex,
    testing::Values(
        TransparencyCase{"flagOffIndexAtTableSize", false, 4, {0, 0x010203, 0, 0x040506, 0, 0}},
        TransparencyCase{"flagOffIndexBeyondTable", false, 9, {0, 0x010203, 0, 0x040506, 0, 0}},
        TransparencyCase{"flagOnLastEntry", true, 3, {0, 0x010203, 0, under, 0, 0}},
        TransparencyCase{"flagOnIndexAtTableSize", true, 4, {0, 0x010203, 0, 0x040506, under, 0}},
        TransparencyCase{"flagOnIndexBeyondTable", true, 9, {0, 0x010203, 0, 0x040506, 0, under}},
        // By colour: the black entries, and the black the missing ones read as.
        TransparencyCase{"flagOnBlackEntry", true, 0, {under, 0x010203, under, 0x040506, under, under}}),
    CaseName());

// The first image is 4 x 4 at (3, 3), and only its corner lands on the canvas. The second lies
// wholly off-screen and changes nothing. The third is 9 x 2 at (1, 0) with colour x % 16 per
// column: canvas (3, 1) is its column 2, giving ramp(2).
TEST(GifAnimator, ImagesAtOffsetsAreClippedToTheScreen) {
    GifFrameSpec offScreen = at(solidFrame(5, 5, 3), 60000, 0);
    offScreen.disposal = 2; // saves and restores nothing
    const auto animator =
        animatorOf(gifOf(4, 4,
                         {at(solidFrame(4, 4, 2), 3, 3), offScreen,
                          at(frameOf(9, 2, [](int x, int) { return x % 16; }), 1, 0)}));
    ASSERT_TRUE(play(*animator, 3));
    EXPECT_EQ(canvasAt(animator->canvas(), 3, 3), ramp(2));
    EXPECT_EQ(canvasAt(animator->canvas(), 2, 3), white);
    EXPECT_EQ(canvasAt(animator->canvas(), 0, 0), white);
    EXPECT_EQ(canvasAt(animator->canvas(), 3, 1), ramp(2));
}

// The first image has no control extension, so looping back to it keeps the 300 ms delay of the
// second image. The canvas is not cleared either: (3, 3) keeps colour 2.
TEST(GifAnimator, LoopsFromTheFirstBlockWithoutClearingTheCanvas) {
    GifFrameSpec second = at(solidFrame(2, 2, 2), 2, 2);
    second.delay = 30;
    GifFrameSpec first = solidFrame(2, 2, 1);
    first.withControl = false;
    const auto animator = animatorOf(gifOf(4, 4, {first, second}));
    ASSERT_TRUE(play(*animator, 2));
    EXPECT_EQ(animator->delay(), std::chrono::milliseconds(300));
    ASSERT_TRUE(play(*animator, 1));                              // the first image again
    EXPECT_EQ(animator->delay(), std::chrono::milliseconds(300)); // control values hold
    EXPECT_EQ(canvasAt(animator->canvas(), 0, 0), ramp(1));
    EXPECT_EQ(canvasAt(animator->canvas(), 3, 3), ramp(2));
    EXPECT_EQ(canvasAt(animator->canvas(), 3, 0), white);
    // Another 101 images play, going round the two-image loop many times without a read failing.
    EXPECT_TRUE(play(*animator, 101));
}

TEST(GifAnimator, ADelayLastsTenMillisecondsAHundredthAndZeroFifty) {
    // Pairs of delay in hundredths and expected milliseconds: each hundredth is ten milliseconds
    // (7 gives 70). Zero is read as 50, and the largest value, 65535, gives 655350.
    const std::vector<std::pair<int, int>> delays = {{0, 50}, {1, 10}, {2, 20}, {7, 70}, {65535, 655350}};
    std::vector<GifFrameSpec> frames;
    for (const auto& [hundredths, ms] : delays) {
        GifFrameSpec f = solidFrame(1, 1, 1);
        f.delay = hundredths;
        frames.push_back(f);
    }
    const auto animator = animatorOf(gifOf(1, 1, frames));
    for (const auto& [hundredths, ms] : delays) {
        ASSERT_TRUE(play(*animator, 1));
        EXPECT_EQ(animator->delay(), std::chrono::milliseconds(ms)) << hundredths;
    }
}

// Each of the 5000 images paints one pixel, and (i / 100) % 50 stays below 50, so every one of the
// 100 x 50 positions is painted by exactly one image. Image 4999 paints (99, 49). The three extra
// reads replay images 0 to 2.
TEST(GifAnimator, ThousandsOfTinyFramesPlayAndLoop) {
    std::vector<GifFrameSpec> frames;
    for (int i = 0; i < 5000; ++i)
        frames.push_back(at(solidFrame(1, 1, i % 16), i % 100, (i / 100) % 50));
    const auto animator = animatorOf(gifOf(100, 50, frames));
    ASSERT_TRUE(play(*animator, 5000 + 3));
    EXPECT_EQ(canvasAt(animator->canvas(), 99, 49), ramp(4999 % 16));
    EXPECT_EQ(canvasAt(animator->canvas(), 2, 0), ramp(2));
}

TEST(GifAnimator, AStreamThatBreaksShowsNoFurtherImages) {
    ByteBlock gif = writeGif(gifOf(2, 2, {solidFrame(2, 2, 1), solidFrame(2, 2, 2)}));
    // Both images are still read and drawn; only the read after them fails.
    gif.back() = 0x99; // not a block introducer
    const auto animator = GifAnimator::open(gif);
    ASSERT_TRUE(animator);
    EXPECT_TRUE(play(*animator, 2));
    EXPECT_FALSE(animator->readNext());
}

TEST(GifAnimator, AStreamWithoutItsTrailerStillLoops) {
    ByteBlock gif = writeGif(gifOf(2, 1, {solidFrame(1, 1, 1), at(solidFrame(1, 1, 2), 1, 0)}));
    // With the final byte removed, seven reads over two images must all succeed, looping back from
    // the end each time.
    gif.pop_back();
    const auto animator = GifAnimator::open(gif);
    ASSERT_TRUE(animator);
    EXPECT_TRUE(play(*animator, 7));
}

// The screen is followed only by the appended bytes, with no image. The first read fails, and a
// second read after the end fails as well.
TEST(GifAnimator, AStreamWithoutImagesEndsAtOnce) {
    ByteBlock gif = gifScreen(2, 2, rampColours(4));
    gif.insert(gif.end(), {0x21, 0xFE, 1, 'x', 0, 0x3B});
    const auto animator = GifAnimator::open(gif);
    ASSERT_TRUE(animator);
    EXPECT_FALSE(animator->readNext());
    EXPECT_FALSE(animator->readNext());
}

TEST(GifAnimator, RefusesAScreenTooLargeToHold) {
    ByteBlock gif = writeGif(gifOf(1, 1, {solidFrame(1, 1, 1)}));
    gif[6] = 0x01; // 8193 x 8192 pixels: a canvas over 256 MiB
    gif[7] = 0x20;
    gif[8] = 0x00;
    gif[9] = 0x20;
    EXPECT_FALSE(GifAnimator::open(gif));
    // Cut to its first 13 bytes, the same oversized screen with nothing after it is refused too.
    EXPECT_FALSE(GifAnimator::open(ByteBlock(gif.begin(), gif.begin() + 13)));
}

} // namespace
