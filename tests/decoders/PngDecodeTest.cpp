// PNG pictures: every colour type and bit depth to exact 0xAARRGGBB pixels, Adam7,
// tRNS, the CRC policy, files cut short, and sizes past the decode limit refused from
// the header, before the pixels are allocated.
#include "bytes/CheckedSize.h"
#include "picture/decode/DecodePng.h"
#include "picture/decode/DecodeStill.h"
#include "picture/decode/Recognition.h"
#include "tests/decoders/DecoderChecks.h"
#include "tests/fixtures/PngWriter.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <string>

#include "tests/decoders/UnderAsan.h"

namespace {

using Argb = std::vector<std::uint32_t>;
using Palette = std::vector<std::array<std::uint8_t, 3>>;

// A 3 x 2 picture: the samples of the top row, then the bottom row.
PngSpec small(PngColours colours, int bitDepth, std::vector<std::uint16_t> samples, Palette palette = {},
              std::vector<std::uint16_t> transparency = {}) {
    PngSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.colours = colours;
    spec.bitDepth = bitDepth;
    spec.samples = std::move(samples);
    spec.palette = std::move(palette);
    spec.transparency = std::move(transparency);
    return spec;
}

// Entry i is (i, 255 - i, 3i mod 256).
Palette rampPalette(int entries) {
    Palette palette;
    for (int i = 0; i < entries; ++i)
        palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                           static_cast<std::uint8_t>(3 * i % 256)});
    return palette;
}

// The picture's pixels, or a failure naming why there are none.
::testing::AssertionResult decodesTo(const ByteBlock& png, const Argb& expected, int width, int height) {
    const auto picture = decodeStillPicture(recognizePictureFormat(png), png);
    if (!picture) return ::testing::AssertionFailure() << "not decoded";
    if (picture->format != PictureFormat::Png || picture->form != PixelForm::Icon)
        return ::testing::AssertionFailure() << "format " << static_cast<int>(picture->format) << ", form "
                                             << static_cast<int>(picture->form);
    if (!consistentPicture(*picture)) return consistentPicture(*picture);
    if (picture->width != width || picture->height != height)
        return ::testing::AssertionFailure() << "size " << picture->width << " x " << picture->height;
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (picture->argb[i] != expected[i])
            return ::testing::AssertionFailure() << "pixel " << i << ": " << std::hex << picture->argb[i] << " vs "
                                                 << expected[i];
    return ::testing::AssertionSuccess();
}

struct PixelCase {
    const char* what;
    PngSpec spec;
    Argb argb;
};

// Every colour type at every bit depth it allows. Grey and palettes are widened (a
// 2-bit grey step is 0x55), 16-bit samples are cut to their high byte, alpha is kept
// as it is (not premultiplied), rows of fewer bits than a byte hold are padded.
TEST(PngPixels, EveryColourTypeAndBitDepth) {
    const PixelCase cases[] = {
        {"grey 1", small(PngColours::Grey, 1, {0, 1, 0, 1, 1, 0}),
         {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}},
        {"grey 2", small(PngColours::Grey, 2, {0, 1, 2, 3, 2, 1}),
         {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555}},
        {"grey 4", small(PngColours::Grey, 4, {0, 1, 14, 15, 7, 8}),
         {0xFF000000, 0xFF111111, 0xFFEEEEEE, 0xFFFFFFFF, 0xFF777777, 0xFF888888}},
        {"grey 8", small(PngColours::Grey, 8, {0, 0x7F, 0xFF, 1, 2, 3}),
         {0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF, 0xFF010101, 0xFF020202, 0xFF030303}},
        {"grey 16", small(PngColours::Grey, 16, {0x0000, 0x12FF, 0xFFFF, 0x8000, 0x00FF, 0xFF00}),
         {0xFF000000, 0xFF121212, 0xFFFFFFFF, 0xFF808080, 0xFF000000, 0xFFFFFFFF}},
        {"rgb 8", small(PngColours::Rgb, 8, {1, 2, 3, 0xFE, 0x80, 0, 9, 8, 7, 0x10, 0x20, 0x30, 0, 0, 0, 255, 255, 255}),
         {0xFF010203, 0xFFFE8000, 0xFF090807, 0xFF102030, 0xFF000000, 0xFFFFFFFF}},
        {"rgb 16",
         small(PngColours::Rgb, 16,
               {0xABCD, 0x0100, 0xFFFF, 0x00FF, 0x01FF, 0x02FF, 0, 0, 0, 0x8000, 0x7FFF, 0x8001, 1, 2, 3, 0xFFFF, 0xFFFE,
                0xFF00}),
         {0xFFAB01FF, 0xFF000102, 0xFF000000, 0xFF807F80, 0xFF000000, 0xFFFFFFFF}},
        {"palette 1", small(PngColours::Palette, 1, {1, 0, 1, 0, 0, 1}, {{0x11, 0x22, 0x33}, {0xA0, 0xB0, 0xC0}}),
         {0xFFA0B0C0, 0xFF112233, 0xFFA0B0C0, 0xFF112233, 0xFF112233, 0xFFA0B0C0}},
        {"palette 2", small(PngColours::Palette, 2, {3, 2, 1, 0, 1, 2}, rampPalette(4)),
         {0xFF03FC09, 0xFF02FD06, 0xFF01FE03, 0xFF00FF00, 0xFF01FE03, 0xFF02FD06}},
        {"palette 4", small(PngColours::Palette, 4, {10, 0, 5, 15, 9, 1}, rampPalette(16)),
         {0xFF0AF51E, 0xFF00FF00, 0xFF05FA0F, 0xFF0FF02D, 0xFF09F61B, 0xFF01FE03}},
        {"palette 8", small(PngColours::Palette, 8, {199, 0, 128, 255, 86, 1}, rampPalette(256)),
         {0xFFC73855, 0xFF00FF00, 0xFF807F80, 0xFFFF00FD, 0xFF56A902, 0xFF01FE03}},
        {"grey and alpha 8", small(PngColours::GreyAlpha, 8, {0x10, 0xFF, 0x80, 0x40, 0xFF, 0, 0, 1, 1, 0, 0x55, 0xAA}),
         {0xFF101010, 0x40808080, 0x00FFFFFF, 0x01000000, 0x00010101, 0xAA555555}},
        {"grey and alpha 16",
         small(PngColours::GreyAlpha, 16,
               {0x1234, 0xFFFF, 0xABCD, 0x8000, 0xFFFF, 0x00FF, 0, 0x0100, 0x7F7F, 0x7F7F, 0xFF00, 0xFFFE}),
         {0xFF121212, 0x80ABABAB, 0x00FFFFFF, 0x01000000, 0x7F7F7F7F, 0xFFFFFFFF}},
        {"rgb and alpha 8",
         small(PngColours::RgbAlpha, 8,
               {200, 100, 50, 200, 1, 2, 3, 0, 255, 255, 255, 255, 0, 0, 0, 128, 9, 8, 7, 6, 0x80, 0x81, 0x82, 0x83}),
         {0xC8C86432, 0x00010203, 0xFFFFFFFF, 0x80000000, 0x06090807, 0x83808182}},
        {"rgb and alpha 16",
         small(PngColours::RgbAlpha, 16,
               {0xC8FF, 0x6400, 0x3210, 0xC801, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1, 2, 3, 0x80FF, 0x0900,
                0x0800, 0x0700, 0x0600, 0x8000, 0x8100, 0x8200, 0x83FF}),
         {0xC8C86432, 0x00000000, 0xFFFFFFFF, 0x80000000, 0x06090807, 0x83808182}},
    };
    for (const PixelCase& c : cases) {
        EXPECT_TRUE(decodesTo(writePngFile(c.spec), c.argb, 3, 2)) << c.what;
    }
}

// A picture whose every pixel differs from its neighbours, in the colour type and depth.
PngSpec pattern(int width, int height, PngColours colours, int bitDepth) {
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colours = colours;
    spec.bitDepth = bitDepth;
    const int channels = colours == PngColours::Grey || colours == PngColours::Palette ? 1
                         : colours == PngColours::GreyAlpha                           ? 2
                         : colours == PngColours::Rgb                                 ? 3
                                                                                      : 4;
    const unsigned top = (1u << bitDepth) - 1;
    const unsigned values = colours == PngColours::Palette ? std::min(top + 1, 256u) : top + 1;
    for (int i = 0; i < width * height * channels; ++i)
        spec.samples.push_back(static_cast<std::uint16_t>((static_cast<unsigned>(i) * 2654435761u >> 7) % values));
    if (colours == PngColours::Palette) spec.palette = rampPalette(static_cast<int>(values));
    return spec;
}

// Adam7 puts the seven passes together into the same pixels as the plain file, for
// sizes where passes are empty (1 x 1 has only the first; 5 x 1 has no odd rows) and
// sizes that end part-way through a block, with every row filter in use.
TEST(PngPixels, Adam7GivesThePixelsOfThePlainFile) {
    const struct {
        PngColours colours;
        int bitDepth;
    } kinds[] = {{PngColours::Rgb, 8}, {PngColours::Palette, 2}, {PngColours::GreyAlpha, 16}, {PngColours::Grey, 1},
                 {PngColours::RgbAlpha, 16}};
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 3}, {5, 1}, {1, 6}, {9, 9}, {17, 10}, {33, 20}};
    for (const auto& kind : kinds) {
        for (const auto& [w, h] : sizes) {
            PngSpec spec = pattern(w, h, kind.colours, kind.bitDepth);
            spec.everyFilter = true;
            const auto plain = decodePng(writePngFile(spec));
            ASSERT_TRUE(plain);
            spec.interlaced = true;
            EXPECT_TRUE(decodesTo(writePngFile(spec), plain->argb, w, h))
                << static_cast<int>(kind.colours) << "/" << kind.bitDepth << " " << w << " x " << h;
        }
    }
}

// tRNS: a grey or RGB key makes exactly the pixels of that value transparent, compared
// at the full 16 bits (0x1235 stays opaque though it shows as 0x12 like the key
// 0x1234); a palette's alphas cover the first entries and the rest stay opaque.
TEST(PngPixels, TransparencyChunks) {
    const PixelCase cases[] = {
        {"grey 8", small(PngColours::Grey, 8, {0x80, 0x81, 0x7F, 0, 0x80, 0xFF}, {}, {0x80}),
         {0x00808080, 0xFF818181, 0xFF7F7F7F, 0xFF000000, 0x00808080, 0xFFFFFFFF}},
        {"grey 2", small(PngColours::Grey, 2, {2, 1, 3, 0, 2, 2}, {}, {2}),
         {0x00AAAAAA, 0xFF555555, 0xFFFFFFFF, 0xFF000000, 0x00AAAAAA, 0x00AAAAAA}},
        {"grey 16", small(PngColours::Grey, 16, {0x1234, 0x1235, 0x12FF, 0x3412, 0, 0x1234}, {}, {0x1234}),
         {0x00121212, 0xFF121212, 0xFF121212, 0xFF343434, 0xFF000000, 0x00121212}},
        {"rgb 8", small(PngColours::Rgb, 8, {1, 2, 3, 1, 2, 4, 3, 2, 1, 0, 0, 0, 1, 2, 3, 0, 2, 3}, {}, {1, 2, 3}),
         {0x00010203, 0xFF010204, 0xFF030201, 0xFF000000, 0x00010203, 0xFF000203}},
        {"rgb 16",
         small(PngColours::Rgb, 16,
               {0x0102, 0x0304, 0x0506, 0x0102, 0x0304, 0x0507, 0x0102, 0x0305, 0x0506, 0, 0, 0, 0x0102, 0x0304,
                0x0506, 0x0202, 0x0304, 0x0506},
               {}, {0x0102, 0x0304, 0x0506}),
         {0x00010305, 0xFF010305, 0xFF010305, 0xFF000000, 0x00010305, 0xFF020305}},
        {"palette, fewer alphas than entries", small(PngColours::Palette, 2, {0, 1, 2, 3, 1, 0}, rampPalette(4), {0, 0x80}),
         {0x0000FF00, 0x8001FE03, 0xFF02FD06, 0xFF03FC09, 0x8001FE03, 0x0000FF00}},
        {"palette, an alpha for every entry",
         small(PngColours::Palette, 8, {0, 1, 2, 2, 1, 0}, rampPalette(3), {0xFF, 0x01, 0xFE}),
         {0xFF00FF00, 0x0101FE03, 0xFE02FD06, 0xFE02FD06, 0x0101FE03, 0xFF00FF00}},
    };
    for (const PixelCase& c : cases) {
        EXPECT_TRUE(decodesTo(writePngFile(c.spec), c.argb, 3, 2)) << c.what;
    }
}

// An index past the end of the palette touches nothing outside it: it reads as opaque
// black, as the entries a palette does not fill.
TEST(PngPixels, IndexPastThePaletteIsOpaqueBlack) {
    const ByteBlock png = writePngFile(small(PngColours::Palette, 4, {0, 1, 2, 3, 15, 1}, rampPalette(2)));
    EXPECT_TRUE(decodesTo(png, {0xFF00FF00, 0xFF01FE03, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF01FE03}, 3, 2));
}

// The pixels a spec without a palette or tRNS stands for, worked out from its samples:
// grey below 8 bits widened, 16-bit samples cut to their high byte.
Argb argbOfSamples(const PngSpec& spec) {
    const int channels = spec.colours == PngColours::Grey        ? 1
                         : spec.colours == PngColours::GreyAlpha ? 2
                         : spec.colours == PngColours::Rgb       ? 3
                                                                 : 4;
    auto eight = [&](std::uint16_t v) {
        if (spec.bitDepth == 16) return std::uint32_t{v} >> 8;
        return std::uint32_t{v} * 255 / ((1u << spec.bitDepth) - 1);
    };
    Argb argb;
    for (std::size_t i = 0; i < spec.samples.size(); i += static_cast<std::size_t>(channels)) {
        const std::uint16_t* p = spec.samples.data() + i;
        const std::uint32_t alpha = channels % 2 == 0 ? eight(p[channels - 1]) : 0xFF;
        const std::uint32_t r = eight(p[0]), g = channels >= 3 ? eight(p[1]) : r, b = channels >= 3 ? eight(p[2]) : r;
        argb.push_back(alpha << 24 | r << 16 | g << 8 | b);
    }
    return argb;
}

// Every row filter (none, sub, up, average, Paeth, taking turns a row) undone for every
// width of pixel a filter steps by: under a byte, 1, 2, 3, 4, 6 and 8 bytes, on rows long
// enough for the wide loops and their ends (13 and 35 pixels).
TEST(PngPixels, EveryFilterAtEveryPixelWidth) {
    const struct {
        PngColours colours;
        int bitDepth;
    } kinds[] = {{PngColours::Grey, 2},  {PngColours::Grey, 8},     {PngColours::GreyAlpha, 8}, {PngColours::Rgb, 8},
                 {PngColours::RgbAlpha, 8}, {PngColours::Rgb, 16}, {PngColours::RgbAlpha, 16}};
    for (const auto& kind : kinds) {
        for (const int width : {13, 35}) {
            PngSpec spec = pattern(width, 10, kind.colours, kind.bitDepth);
            spec.everyFilter = true;
            EXPECT_TRUE(decodesTo(writePngFile(spec), argbOfSamples(spec), width, 10))
                << static_cast<int>(kind.colours) << "/" << kind.bitDepth << " width " << width;
        }
    }
}

// A picture spread over several IDAT chunks, some a single byte long.
TEST(PngPixels, ImageDataSplitOverManyChunks) {
    PngSpec spec = pattern(20, 7, PngColours::RgbAlpha, 8);
    const auto whole = decodePng(writePngFile(spec));
    ASSERT_TRUE(whole);
    for (std::size_t piece : {1u, 7u, 100u}) {
        spec.idatBytes = piece;
        EXPECT_TRUE(decodesTo(writePngFile(spec), whole->argb, 20, 7)) << piece;
    }
}

std::size_t chunkLength(const ByteBlock& png, std::size_t chunk) {
    return (std::size_t{png[chunk]} << 24) | (std::size_t{png[chunk + 1]} << 16) | (std::size_t{png[chunk + 2]} << 8) |
           png[chunk + 3];
}

// A wrong CRC on a critical chunk (IHDR, PLTE, any IDAT) fails the picture; on an
// ancillary chunk (tRNS) the chunk is dropped and the picture shows without it.
TEST(PngCrc, CriticalChunksFailAndAncillaryOnesAreDropped) {
    PngSpec spec = small(PngColours::Palette, 8, {0, 1, 2, 2, 1, 0}, rampPalette(3), {0, 0x80, 0xFF});
    spec.idatBytes = 8;
    const ByteBlock good = writePngFile(spec);
    ASSERT_TRUE(decodesTo(good, {0x0000FF00, 0x8001FE03, 0xFF02FD06}, 3, 2));
    auto withBadCrc = [&good](std::size_t chunk) {
        ByteBlock bad = good;
        bad[chunk + 8 + chunkLength(bad, chunk) + 3] ^= 1;
        return bad;
    };
    const std::size_t firstIdat = pngChunkAt(good, "IDAT");
    std::size_t lastIdat = firstIdat;
    for (std::size_t next = firstIdat; next < good.size() && good[next + 4] == 'I' && good[next + 5] == 'D';
         next += 12 + chunkLength(good, next))
        lastIdat = next;
    ASSERT_LT(firstIdat, lastIdat);
    for (const auto& [what, chunk] : {std::pair<const char*, std::size_t>{"IHDR", pngChunkAt(good, "IHDR")},
                                      {"PLTE", pngChunkAt(good, "PLTE")},
                                      {"first IDAT", firstIdat},
                                      {"last IDAT", lastIdat}})
        EXPECT_FALSE(decodePng(withBadCrc(chunk))) << what;
    EXPECT_TRUE(decodesTo(withBadCrc(pngChunkAt(good, "tRNS")), {0xFF00FF00, 0xFF01FE03, 0xFF02FD06}, 3, 2));
    // IEND is not read, so its CRC does not matter.
    EXPECT_TRUE(decodesTo(withBadCrc(pngChunkAt(good, "IEND")), {0x0000FF00, 0x8001FE03, 0xFF02FD06}, 3, 2));
}

// The zlib stream's Adler-32 (its last four bytes, in the last IDAT chunk) is not
// checked: the chunks' CRCs cover the same bytes. With the CRC made right for the
// changed checksum the picture decodes whole.
TEST(PngCrc, TheAdlerChecksumOfTheImageDataIsNotChecked) {
    ByteBlock png = writePngFile(small(PngColours::Rgb, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    const std::size_t idat = pngChunkAt(png, "IDAT");
    ASSERT_EQ(pngChunkAt(png, "IEND"), idat + 12 + chunkLength(png, idat)); // one IDAT chunk
    png[idat + 8 + chunkLength(png, idat) - 1] ^= 0x55;
    EXPECT_FALSE(decodePng(png)); // the CRC catches the change
    fixPngChunkCrc(png, idat);
    EXPECT_TRUE(decodesTo(png, {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112}, 3, 2));
}

// Cut anywhere before the end of the last IDAT chunk, a picture fails cleanly (a cut
// picture is not shown in part); without its IEND chunk it is whole.
TEST(PngCuts, EveryCutBeforeTheEndOfTheImageDataFails) {
    for (const bool interlaced : {false, true}) {
        PngSpec spec = pattern(11, 6, PngColours::Palette, 4);
        spec.interlaced = interlaced;
        spec.idatBytes = 16;
        const ByteBlock png = writePngFile(spec);
        const std::size_t imageEnd = png.size() - 12;
        for (std::size_t size = 0; size < imageEnd; ++size)
            EXPECT_FALSE(decodePng(ByteView(png).first(size))) << size;
        EXPECT_TRUE(decodePng(ByteView(png).first(imageEnd)));
    }
}

// The PNG with its header's width and height replaced (its CRC made right again).
ByteBlock declaring(std::uint32_t width, std::uint32_t height) {
    ByteBlock png = writePngFile(small(PngColours::Grey, 8, {1, 2, 3, 4, 5, 6}));
    for (int i = 0; i < 4; ++i) {
        png[16 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    fixPngChunkCrc(png, 8);
    return png;
}

// The largest square a picture of 4 bytes a pixel may have: 8192 x 8192 at 256 MiB.
constexpr std::uint32_t limitSide = 8192;
static_assert(std::uint64_t{limitSide} * limitSide * 4 == maxDecodedBytes);

#ifndef TAVIMOR_UNDER_ASAN
// The PNG with a chunk of `length` more IDAT bytes before its IEND (their CRC right):
// image data that deflate could expand to length x 1032 bytes.
ByteBlock withIdatBytes(ByteBlock png, std::uint32_t length) {
    const std::size_t at = png.size() - 12;
    ByteBlock chunk(12 + std::size_t{length}, 0);
    for (int i = 0; i < 4; ++i) chunk[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    std::memcpy(chunk.data() + 4, "IDAT", 4);
    png.insert(png.begin() + static_cast<std::ptrdiff_t>(at), chunk.begin(), chunk.end());
    fixPngChunkCrc(png, at);
    return png;
}

std::uint64_t virtualBytesNow() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Decodes the bytes in a child whose address space is capped 64 MiB above the
// parent's: its exit status 0 when the decode failed cleanly, 1 when it decoded, 2 when
// the decoder tried to allocate the pixels and could not.
int statusInACappedChild(const ByteBlock& png) {
    const std::uint64_t before = virtualBytesNow();
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        // A cap past what rlim_t holds (4 GiB in a 32-bit process) is no cap at all.
        const rlim_t cap = static_cast<rlim_t>(
            std::min<std::uint64_t>(before + (std::uint64_t{64} << 20), std::numeric_limits<rlim_t>::max()));
        const rlimit limit{cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
        try {
            _exit(decodePng(png) ? 1 : 0);
        } catch (const std::bad_alloc&) {
            _exit(2);
        }
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return status;
}

// Whether a child's address-space cap is kept here: qemu's user mode emulation (the
// 32-bit build's tests on a kernel that runs no 32-bit programs) takes the call and
// keeps no cap, so 128 MiB of address space come through a 64 MiB cap.
bool addressSpaceCapHolds() {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const rlimit limit{rlim_t{64} << 20, rlim_t{64} << 20};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(1);
        void* const room = mmap(nullptr, std::size_t{128} << 20, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        _exit(room == MAP_FAILED ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

// A small file declaring more than the decode limit, or more than its image data could
// hold, fails from its header: in a process that could not hold the pixels, it fails
// cleanly, while a file declaring just the limit with data enough to hold its rows
// (whose pixels are allocated before its data is found wanting) ends that process, so
// the cap is one a decoder allocating first would meet.
TEST(PngOversize, SizesPastTheLimitFailBeforeThePixelsAreAllocated) {
    const struct {
        std::uint32_t width, height;
    } refused[] = {{100000, 100000}, {limitSide + 1, limitSide}, {limitSide, limitSide + 1}, {60000, 60000},
                   {65536, 1025},    {0x7FFFFFFF, 1},            {0, 2},                    {2, 0},
                   {limitSide, limitSide}, {4096, 4096}};
    for (const auto& size : refused) {
        const ByteBlock png = declaring(size.width, size.height);
        EXPECT_LT(png.size(), 100u);
        EXPECT_EQ(recognizePictureFormat(png), PictureFormat::Png);
        EXPECT_FALSE(decodePng(png)) << size.width << " x " << size.height;
    }
#ifdef TAVIMOR_UNDER_ASAN
    GTEST_SKIP() << "ASan reserves terabytes of address space for its shadow memory, so an address-space cap "
                    "cannot be set; the release build runs the capped part";
#else
    if (!addressSpaceCapHolds())
        GTEST_SKIP() << "a child's address-space cap is not kept here (an emulated process); the native "
                        "builds run the capped part";
    for (const auto& size : refused) {
        const int status = statusInACappedChild(declaring(size.width, size.height));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << size.width << " x " << size.height << ": status " << status;
    }
    // Grey, 8 bits: 8192 filter bytes and 64 MiB of samples need 65,036 bytes of deflate
    // data at the least; one byte fewer fails cleanly, that many allocates the pixels.
    const ByteBlock limit = declaring(limitSide, limitSide);
    const auto present = static_cast<std::uint32_t>(chunkLength(limit, pngChunkAt(limit, "IDAT")));
    const int tooLittle = statusInACappedChild(withIdatBytes(limit, 65035 - present));
    EXPECT_TRUE(WIFEXITED(tooLittle) && WEXITSTATUS(tooLittle) == 0) << "status " << tooLittle;
    const int status = statusInACappedChild(withIdatBytes(limit, 65036 - present));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "status " << status;
#endif
}

// The chunk whose type or data holds byte `at` (its CRC covers them), or none.
std::optional<std::size_t> chunkHolding(const ByteBlock& png, std::size_t at) {
    for (std::size_t chunk = 8; chunk + 12 <= png.size(); chunk += 12 + chunkLength(png, chunk))
        if (at >= chunk + 4 && at < chunk + 8 + chunkLength(png, chunk)) return chunk;
    return std::nullopt;
}

// Whatever a byte of a small file is changed to (its chunk's CRC made right again, so
// the change reaches the reader), the picture decodes to consistent pixels or fails;
// nothing is read outside the bytes (the sanitizer build checks that).
TEST(PngCorruption, EveryByteOfSmallFiles) {
    PngSpec interlacedPalette = pattern(9, 5, PngColours::Palette, 2);
    interlacedPalette.interlaced = true;
    interlacedPalette.transparency = {0, 0x40};
    PngSpec greyKey = pattern(5, 4, PngColours::Grey, 16);
    greyKey.transparency = {greyKey.samples[3]};
    greyKey.everyFilter = true;
    int decoded = 0;
    for (const PngSpec& spec : {interlacedPalette, greyKey, pattern(4, 3, PngColours::GreyAlpha, 8)}) {
        const ByteBlock file = writePngFile(spec);
        for (std::size_t at = 0; at < file.size(); ++at) {
            for (std::uint8_t value : std::initializer_list<std::uint8_t>{0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                ByteBlock bad = file;
                bad[at] = value;
                if (const auto chunk = chunkHolding(file, at)) fixPngChunkCrc(bad, *chunk);
                if (const auto picture = decodePng(bad)) {
                    EXPECT_TRUE(consistentPicture(*picture)) << "byte " << at << " := " << int{value};
                    ++decoded;
                }
            }
        }
    }
    EXPECT_GT(decoded, 0); // changed colours and ancillary chunks still decode
}

} // namespace
