// Reading GIFs: the stream's blocks and control values, and the first look that
// decides between a still picture and an animation.
#include "bytes/CheckedSize.h"
#include "picture/decode/GifLzw.h"
#include "picture/decode/GifStill.h"
#include "picture/decode/GifStream.h"
#include "tests/gif/GifChecks.h"
#include "tests/fixtures/DirtyHeap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One case of the still-or-animated table: the bytes to open, whether openGif is asked to animate,
// and whether the opening must come back animated; every case that comes back still is checked
// against the same 3x2 picture of index 1.
struct StillOrAnimated {
    std::string name;
    ByteBlock bytes;
    bool animate;
    bool animated;
};

// Takes off the final byte and writes a comment extension, its empty end sub-block and a new
// trailer in its place, so more than a single trailer byte follows the only image.
ByteBlock withTrailingComment(ByteBlock gif) {
    gif.pop_back(); // the trailer
    gif.insert(gif.end(), {0x21, 0xFE, 2, 'h', 'i', 0, 0x3B});
    return gif;
}

// Drops the trailer writeGif wrote last, so the stream ends straight after the image data.
ByteBlock withoutTrailer(ByteBlock gif) {
    gif.pop_back();
    return gif;
}

// Besides the version flag, clears the loop extension and the first frame's control block; the
// spec must hold at least one frame, since frames[0] is written.
GifSpec version87(GifSpec spec) {
    spec.version87 = true;
    spec.loopExtension = false;
    spec.frames[0].withControl = false;
    return spec;
}

class GifStillOrAnimated : public testing::TestWithParam<StillOrAnimated> {};

// A still keeps the screen size, 3x2, and its last pixel (2,1) holds index 1, the solid index of
// the first image; "two_images_not_animating" lands here too, because with animate false only the
// first image is kept.
TEST_P(GifStillOrAnimated, FollowsWhatComesAfterTheFirstImage) {
    const StillOrAnimated& c = GetParam();
    const std::optional<GifOpening> opening = openGif(c.bytes, c.animate);
    ASSERT_TRUE(opening);
    EXPECT_EQ(opening->animated, c.animated);
    if (!c.animated) {
        EXPECT_EQ(opening->still.format, PictureFormat::Gif);
        EXPECT_EQ(opening->still.form, PixelForm::Palette8);
        EXPECT_EQ(opening->still.width, 3);
        EXPECT_EQ(opening->still.height, 2);
        EXPECT_EQ(paletteIndexAt(opening->still, 2, 1), 1);
    }
}

// Both specs use a 3x2 screen with solid 3x2 frames, so the still checks above fit every case;
// they are defined above the table so they are built before it reads them.
const GifSpec oneImage = gifOf(3, 2, {solidFrame(3, 2, 1)});
const GifSpec twoImages = gifOf(3, 2, {solidFrame(3, 2, 1), solidFrame(3, 2, 2)});

INSTANTIATE_TEST_SUITE_P(
    Tables, GifStillOrAnimated,
    testing::Values(StillOrAnimated{"one_image", writeGif(oneImage), true, false},
                    StillOrAnimated{"gif87a", writeGif(version87(oneImage)), true, false},
                    StillOrAnimated{"no_trailer", withoutTrailer(writeGif(oneImage)), true, false},
                    StillOrAnimated{"two_images", writeGif(twoImages), true, true},
                    StillOrAnimated{"two_images_not_animating", writeGif(twoImages), false, false},
                    // More than the final byte follows the image: it plays (one image, looping).
                    StillOrAnimated{"comment_after_the_image",
                                    withTrailingComment(writeGif(oneImage)), true, true}),
    CaseName());

// The 3x2 image sits at (2,2) on a 6x5 screen with index 1 transparent, yet the still puts it at
// the top left, keeps index 1 as drawn at (0,0), and fills the rest with background index 9.
TEST(GifStill, IsTheFirstImageAtTheTopLeftOnTheScreenSizeWithoutTransparency) {
    GifSpec spec = gifOf(6, 5, {frameOf(3, 2, [](int x, int y) { return 1 + x + 3 * y; })});
    spec.backgroundIndex = 9;
    spec.frames[0].left = 2;
    spec.frames[0].top = 2;
    spec.frames[0].transparent = true;
    spec.frames[0].transparentIndex = 1;
    const auto opening = openGif(writeGif(spec), true);
    ASSERT_TRUE(opening);
    const DecodedPicture& still = opening->still;
    ASSERT_EQ(still.width, 6);
    ASSERT_EQ(still.height, 5);
    ASSERT_EQ(still.pixels.size(), 30u);
    // Expected index: inside the 3x2 corner it is 1 + x + 3y, so (2,1) gives 6; outside it is the
    // background 9.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(paletteIndexAt(still, x, y), x < 3 && y < 2 ? 1 + x + 3 * y : 9)
                << x << "," << y;
    // Palette entries are 0x00RRGGBB values taken from the global ramp, so entry 4 equals ramp(4).
    EXPECT_EQ(still.palette[4], ramp(4));
}

// Which colour tables the GIF carries, and the 0x00RRGGBB colour the still's palette must give
// index 1.
struct TableCase {
    std::string name;
    bool global;
    bool local;
    std::uint32_t colourOfIndex1;
};

class GifColourTables : public testing::TestWithParam<TableCase> {};

TEST_P(GifColourTables, LocalBeforeGlobalBeforeGrey) {
    const TableCase& c = GetParam();
    GifSpec spec = gifOf(2, 2, {solidFrame(2, 2, 1)});
    if (!c.global)
        spec.globalColours.clear();
    if (c.local)
        spec.frames[0].localColours = {{10, 20, 30}, {40, 50, 60}};
    const auto opening = openGif(writeGif(spec), true);
    ASSERT_TRUE(opening);
    // The local table's entry 1 is {40, 50, 60}, which packs to 0x28323C and wins over the global
    // ramp; with no table at all index 1 comes out as the grey 0x010101.
    EXPECT_EQ(opening->still.palette[1], c.colourOfIndex1);
}

INSTANTIATE_TEST_SUITE_P(Tables, GifColourTables,
                         testing::Values(TableCase{"global", true, false, ramp(1)},
                                         TableCase{"local_over_global", true, true, 0x28323Cu},
                                         TableCase{"local_only", false, true, 0x28323Cu},
                                         TableCase{"neither_grey", false, false, 0x010101u}),
                         CaseName());

// Heights 1 to 20 include images so short that some interlace passes hold no rows; taking values
// modulo 251 keeps each index below 256, within the 256-colour table set just below.
TEST(GifStill, InterlacedRowsComeBackInOrder) {
    for (int height = 1; height <= 20; ++height) {
        GifSpec spec =
            gifOf(3, height, {frameOf(3, height, [](int x, int y) { return (y * 3 + x) % 251; })});
        spec.globalColours = rampColours(256);
        spec.frames[0].interlaced = true;
        const auto opening = openGif(writeGif(spec), true);
        ASSERT_TRUE(opening) << height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 3; ++x)
                ASSERT_EQ(paletteIndexAt(opening->still, x, y), (y * 3 + x) % 251)
                    << height << ": " << x << "," << y;
    }
}

// A 10x9 image on a 4x3 screen keeps only its top-left 4x3 part, both in order and interlaced:
// pixel (3,2) holds (3 + 2) % 16 = 5.
TEST(GifStill, ImagesLargerThanTheScreenOrEmptyAreClipped) {
    GifSpec large = gifOf(4, 3, {frameOf(10, 9, [](int x, int y) { return (x + y) % 16; })});
    for (bool interlaced : {false, true}) {
        large.frames[0].interlaced = interlaced;
        const auto opening = openGif(writeGif(large), true);
        ASSERT_TRUE(opening);
        EXPECT_EQ(opening->still.pixels.size(), 12u);
        EXPECT_EQ(paletteIndexAt(opening->still, 3, 2), 5);
    }
    // A 0x0 image decodes no pixels, so all 12 screen pixels take background index 2.
    GifSpec empty = gifOf(4, 3, {frameOf(0, 0, [](int, int) { return 0; })});
    empty.backgroundIndex = 2;
    const auto opening = openGif(writeGif(empty), true);
    ASSERT_TRUE(opening);
    EXPECT_EQ(ByteBlock(opening->still.pixels.begin(), opening->still.pixels.end()), ByteBlock(12, 2));
}

struct Unreadable {
    std::string name;
    ByteBlock bytes;
};

// The first n bytes; n must not exceed bytes.size().
ByteBlock prefix(const ByteBlock& bytes, std::size_t n) {
    return ByteBlock(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

// A w x h screen with a 4-colour global table, followed by the raw bytes given.
ByteBlock screenThen(int w, int h, std::initializer_list<std::uint8_t> rest) {
    ByteBlock b = gifScreen(w, h, rampColours(4));
    b.insert(b.end(), rest);
    return b;
}

// A one-image GIF whose screen width and height fields are both set to their largest value.
ByteBlock hugeScreen() {
    ByteBlock b = writeGif(gifOf(1, 1, {solidFrame(1, 1, 1)}));
    b[6] = b[7] = b[8] = b[9] = 0xFF; // 65535 x 65535
    return b;
}

class GifUnreadable : public testing::TestWithParam<Unreadable> {};

TEST_P(GifUnreadable, Fails) {
    EXPECT_FALSE(openGif(GetParam().bytes, true));
}

// 13 bytes are the header and screen descriptor with nothing after; "global_table_cut" stops one
// byte short of the 16-entry table; the other cases put a trailer, an unknown label or introducer,
// or half a descriptor where the first image should start.
INSTANTIATE_TEST_SUITE_P(
    Tables, GifUnreadable,
    testing::Values(Unreadable{"thirteen_bytes", prefix(writeGif(oneImage), 13)},
                    Unreadable{"global_table_cut", prefix(writeGif(oneImage), 13 + 16 * 3 - 1)},
                    Unreadable{"zero_width_screen", screenThen(0, 5, {0x3B})},
                    Unreadable{"no_image", screenThen(2, 2, {0x3B, 0x3B})},
                    Unreadable{"unknown_extension_first", screenThen(2, 2, {0x21, 0x77, 0, 0x3B})},
                    Unreadable{"unknown_introducer", screenThen(2, 2, {0x99, 0x3B})},
                    Unreadable{"descriptor_cut", screenThen(2, 2, {0x2C, 0, 0, 0, 0, 2, 0})},
                    Unreadable{"screen_of_four_giga_pixels", hugeScreen()}),
    CaseName());

// Opens every prefix of a two-image GIF, from empty to whole; none may fail badly, at least one
// must open, and any prefix opened as a still keeps the 9x7 screen's 63 pixels even when its image
// data is cut.
TEST(GifStill, EveryCutOfAnAnimationReadsSafely) {
    GifSpec spec = gifOf(
        9, 7, {frameOf(9, 7, [](int x, int y) { return (x * y) % 16; }), solidFrame(4, 4, 3)});
    spec.frames[0].interlaced = true;
    spec.frames[1].localColours = rampColours(8);
    const ByteBlock gif = writeGif(spec);
    int readable = 0;
    for (std::size_t n = 0; n <= gif.size(); ++n) {
        const auto opening = openGif(prefix(gif, n), true);
        if (!opening)
            continue;
        ++readable;
        if (!opening->animated) {
            EXPECT_EQ(opening->still.pixels.size(), 63u);
        }
    }
    EXPECT_GT(readable, 0);
}

// The first control block's transparency and delay carry over to the second image, which has no
// block, while its disposal 2 falls back to 0; the third image's own block replaces transparency
// and delay.
TEST(GifStream, ControlValuesHoldUntilTheNextButDisposalOnlyForOneImage) {
    GifSpec spec = gifOf(2, 2, {solidFrame(2, 2, 1), solidFrame(2, 2, 2), solidFrame(2, 2, 3)});
    spec.frames[0].disposal = 2;
    spec.frames[0].transparent = true;
    spec.frames[0].transparentIndex = 3;
    spec.frames[0].delay = 7;
    spec.frames[1].withControl = false;
    spec.frames[2].delay = 9;
    const ByteBlock gif = writeGif(spec);
    const auto screen = readGifScreen(gif);
    ASSERT_TRUE(screen);
    GifStream stream(gif, *screen);
    GifImage image;
    ASSERT_EQ(stream.next(image), GifStream::Result::Image);
    EXPECT_EQ(image.control.disposal, 2);
    ASSERT_EQ(stream.next(image), GifStream::Result::Image);
    EXPECT_EQ(image.control.disposal, 0);
    EXPECT_TRUE(image.control.transparent);
    EXPECT_EQ(image.control.transparentIndex, 3);
    EXPECT_EQ(image.control.delay, 7);
    ASSERT_EQ(stream.next(image), GifStream::Result::Image);
    EXPECT_FALSE(image.control.transparent);
    EXPECT_EQ(image.control.delay, 9);
    EXPECT_EQ(stream.next(image), GifStream::Result::Trailer);
}

// What follows one whole image, and the Result the next call to next() must give for it.
struct StreamEndCase {
    std::string name;
    std::vector<std::uint8_t> after; // the bytes after one whole image
    GifStream::Result result;
};

class GifStreamEnd : public testing::TestWithParam<StreamEndCase> {};

// Builds a screen and one whole 2x2 image, appends the case's bytes, then checks the second result
// of next().
TEST_P(GifStreamEnd, NamesWhatFollowsAnImage) {
    ByteBlock gif = gifScreen(2, 2, rampColours(4));
    appendGifImage(gif, solidFrame(2, 2, 1));
    gif.insert(gif.end(), GetParam().after.begin(), GetParam().after.end());
    const auto screen = readGifScreen(gif);
    ASSERT_TRUE(screen);
    GifStream stream(gif, *screen);
    GifImage image;
    ASSERT_EQ(stream.next(image), GifStream::Result::Image);
    EXPECT_EQ(stream.next(image), GetParam().result);
}

using R = GifStream::Result;

// After a trailer or a zero byte the 0x2C behind it is never read; a comment with no trailer after
// it still counts as NoTrailer, while a cut label, comment, descriptor or image data gives Broken.
INSTANTIATE_TEST_SUITE_P(
    Tables, GifStreamEnd,
    testing::Values(StreamEndCase{"trailer", {0x3B, 0x2C}, R::Trailer},
                    StreamEndCase{"zeroByte", {0x00, 0x2C}, R::Trailer},
                    StreamEndCase{"noTrailer", {}, R::NoTrailer},
                    StreamEndCase{"noTrailerAfterAComment", {0x21, 0xFE, 1, 'x', 0}, R::NoTrailer},
                    // Nothing after a label no reader knows is read, not even an image.
                    StreamEndCase{"unknownExtension", {0x21, 0x02, 1, 0, 0, 0x2C}, R::UnknownExtension},
                    StreamEndCase{"unknownIntroducer", {0x99}, R::Broken},
                    StreamEndCase{"extensionWithoutLabel", {0x21}, R::Broken},
                    StreamEndCase{"cutComment", {0x21, 0xFE, 5, 'a', 'b'}, R::Broken},
                    StreamEndCase{"cutDescriptor", {0x2C, 0, 0, 0, 0, 2, 0, 2}, R::Broken},
                    StreamEndCase{"imageWithoutCodeSize", {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0}, R::Broken},
                    // Data cut before a single pixel was decoded.
                    StreamEndCase{"imageDataCutAtOnce", {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2}, R::Broken}),
    CaseName());

// A cut image shows what was decoded and the background everywhere else, also where the
// memory handed to the pixels held other bytes before: as wide as the screen (its rows
// become the picture's) and narrower (its rows are copied).
TEST(GifStill, ACutImageLeavesTheBackgroundOnReusedMemory) {
    // An image width of 60 is as wide as the screen, and 41 is narrower.
    constexpr int screenWidth = 60, screenHeight = 50, background = 5;
    for (const int imageWidth : {screenWidth, 41}) {
        ByteBlock gif = gifScreen(screenWidth, screenHeight, rampColours(16), false, background);
        const GifFrameSpec frame = frameOf(imageWidth, screenHeight, [](int x, int y) { return (x * 7 + y) % 16; });
        appendGifImage(gif, frame);
        // Dropping the last 60 bytes cuts the image data, so next() reports CutImage; the check
        // below requires at least one whole row to be left undecoded.
        gif.resize(gif.size() - 60);
        GifImage image;
        GifStream stream(gif, *readGifScreen(gif));
        ASSERT_EQ(stream.next(image), GifStream::Result::CutImage) << imageWidth;
        ASSERT_LT(image.decoded, frame.indices.size() - static_cast<std::size_t>(imageWidth)) << imageWidth;

        // Fills freed heap memory the size of the pixel buffer (the indices plus lzwSlack) with
        // 0xA5, so a pixel the still leaves unwritten cannot read as the background by chance.
        dirtyFreedHeap(frame.indices.size() + lzwSlack, 0xA5);
        const auto opening = openGif(gif, false);
        ASSERT_TRUE(opening) << imageWidth;
        ByteBlock expected;
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x) {
                // Index of pixel (x, y) in the image's row-major indices: it holds a decoded value
                // only if x lies inside the image and the index is below image.decoded; at width
                // 41, (3, 2) is 85.
                const auto at = static_cast<std::size_t>(y * imageWidth + x);
                expected.push_back(x < imageWidth && at < image.decoded ? frame.indices[at] : background);
            }
        EXPECT_EQ(ByteBlock(opening->still.pixels.begin(), opening->still.pixels.end()), expected) << imageWidth;
    }
}

// Cutting 40 bytes from a 50x40 image decodes some but not all of its 2000 pixels; after that the
// stream reports Broken, and restart() does not bring it back.
TEST(GifStream, CutSubBlocksKeepWhatWasDecodedThenBreakForGood) {
    ByteBlock gif = gifScreen(50, 40, rampColours(16));
    appendGifImage(gif, frameOf(50, 40, [](int x, int y) { return (x * 7 + y) % 16; }));
    gif.resize(gif.size() - 40);
    const auto screen = readGifScreen(gif);
    GifStream stream(gif, *screen);
    GifImage image;
    ASSERT_EQ(stream.next(image), GifStream::Result::CutImage);
    EXPECT_GT(image.decoded, 0u);
    EXPECT_LT(image.decoded, 2000u);
    EXPECT_EQ(stream.next(image), GifStream::Result::Broken);
    stream.restart();
    EXPECT_EQ(stream.next(image), GifStream::Result::Broken);
}

} // namespace
