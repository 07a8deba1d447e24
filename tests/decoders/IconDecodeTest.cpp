#include "picture/decode/DecodeIcon.h"
#include "picture/decode/IconDirectory.h"
#include "picture/decode/IconMaker.h"
#include "tests/decoders/DecoderChecks.h"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace {

// Opaque 0xFFRRGGBB of the image's pixel.
std::uint32_t opaqueAt(const RgbImage& image, int x, int y) { return 0xFF000000u | pixelAt(image, x, y); }

constexpr std::uint32_t white = 0xFFFFFF;

// The platform draws an icon pixel as (screen AND mask) XOR colour; on the box's white
// background that gives this 0x00RRGGBB.
std::uint32_t platformOnWhite(std::uint32_t colour, bool maskBit) {
    const std::uint32_t mask = maskBit ? 0xFFFFFFu : 0u;
    return (white & mask) ^ colour;
}

// A decoded 0xAARRGGBB pixel (not premultiplied) laid over white, as 0x00RRGGBB.
std::uint32_t laidOverWhite(std::uint32_t argb) {
    const std::uint32_t alpha = argb >> 24;
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const std::uint32_t c = (argb >> shift) & 0xFF;
        out |= ((c * alpha + 255 * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

// The decoded pixel of a masked `colour`: black lets any background through, any other
// colour is its inverse, opaque.
std::uint32_t maskedPixel(std::uint32_t colour) {
    return colour == 0 ? 0u : 0xFF000000u | (white ^ colour);
}

std::vector<IconImage> threeSizes(std::uint8_t colourCount) {
    std::vector<IconImage> images;
    for (int size : {16, 32, 48}) {
        IconImage entry{solidImage(size, size, static_cast<std::uint8_t>(size), 0, 0)};
        entry.colourCount = colourCount;
        images.push_back(entry);
    }
    return images;
}

TEST(IconPicking, ThirtyTwoWithSixteenColoursOrElseTheLast) {
    const auto withColours = decodeIconOrCursor(writeIco(threeSizes(16)));
    ASSERT_TRUE(withColours);
    EXPECT_EQ(withColours->width, 32);
    EXPECT_EQ(withColours->height, 32);
    EXPECT_EQ(withColours->argb[0], 0xFF200000u);

    const auto manyColours = decodeIconOrCursor(writeIco(threeSizes(0)));
    ASSERT_TRUE(manyColours);
    EXPECT_EQ(manyColours->width, 48);
    EXPECT_EQ(manyColours->height, 48);
    EXPECT_EQ(manyColours->form, PixelForm::Icon);
}

TEST(IconPicking, WantedWidthChoosesTheEntryForTheWindowIcon) {
    const ByteBlock file = writeIco(threeSizes(16));
    const auto small = pickIconEntry(file, 16), large = pickIconEntry(file, 32), none = pickIconEntry(file, 24);
    ASSERT_TRUE(small && large && none);
    EXPECT_EQ(makeIconFromImage(*small)->width, 16);
    EXPECT_EQ(makeIconFromImage(*large)->width, 32);
    EXPECT_EQ(makeIconFromImage(*none)->width, 48);
}

TEST(IconPicking, TheFirstMatchWinsAndTheSizeComesFromTheImageNotTheDirectory) {
    std::vector<IconImage> images = threeSizes(16);
    images[0].widthByte = 32; // the 16x16 entry claims 32 in the directory
    const auto picture = decodeIconOrCursor(writeIco(images));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 16);
}

TEST(IconPicking, ChosenEntryOutsideTheFileFails) {
    ByteBlock file = writeIco(threeSizes(16));
    putLe32(file, 6 + 16 + 12, static_cast<std::uint32_t>(file.size() - 10)); // offset of the 32x32 entry
    EXPECT_FALSE(decodeIconOrCursor(file));
    putLe32(file, 6 + 16 + 12, 0xFFFFFFF0u);
    EXPECT_FALSE(decodeIconOrCursor(file));
    ByteBlock cutDirectory = writeIco(threeSizes(16));
    putLe16(cutDirectory, 4, 2000); // more entries than the file holds
    EXPECT_FALSE(decodeIconOrCursor(cutDirectory));
}

// The AND mask at every depth, with palette colours; 32 bits from alpha. The masked
// pixels' colours are not black, so they invert the background.
TEST(IconMaker, EveryDepthKeepsColoursAndMask) {
    for (int bits : {1, 4, 8, 24, 32}) {
        for (int width : {5, 16, 33}) {
            const int colours = bits <= 8 ? 1 << bits : 0;
            IconImage entry{patternImage(width, 6, colours)};
            entry.bitsPerPixel = bits;
            entry.alpha.assign(static_cast<std::size_t>(width) * 6, 255);
            entry.alpha[1] = 0;                                     // (1, 0) masked
            entry.alpha[static_cast<std::size_t>(width) * 5] = 0;   // (0, 5)
            const auto picture = decodeIconOrCursor(writeIco({entry}));
            ASSERT_TRUE(picture) << bits << " " << width;
            ASSERT_EQ(picture->width, width);
            ASSERT_EQ(picture->height, 6);
            const RgbImage& image = entry.image;
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t got = picture->argb[static_cast<std::size_t>(y * width + x)];
                    const bool masked = (x == 1 && y == 0) || (x == 0 && y == 5);
                    const bool maskUsed = bits != 32;
                    if (masked && !maskUsed) EXPECT_EQ(got >> 24, 0u) << bits << " at " << x << "," << y;
                    else if (masked) ASSERT_EQ(got, maskedPixel(pixelAt(image, x, y))) << bits << " at " << x << "," << y;
                    else ASSERT_EQ(got, opaqueAt(image, x, y)) << bits << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(IconMaker, ThirtyTwoBitAlphaIsKeptAndZeroAlphaFallsBackToTheMask) {
    IconImage entry{solidImage(4, 2, 10, 20, 30)};
    entry.alpha = {255, 128, 0, 255, 255, 255, 255, 64};
    const auto withAlpha = decodeIconOrCursor(writeIco({entry}));
    ASSERT_TRUE(withAlpha);
    EXPECT_EQ(withAlpha->argb[1], 0x800A141Eu);
    EXPECT_EQ(withAlpha->argb[7], 0x400A141Eu);

    entry.alphaInPixels = false; // alpha bytes all zero: the mask (alpha < 128) decides
    const auto masked = decodeIconOrCursor(writeIco({entry}));
    ASSERT_TRUE(masked);
    EXPECT_EQ(masked->argb[1], 0xFF0A141Eu);
    EXPECT_EQ(masked->argb[2], 0xFFF5EBE1u); // the colour's inverse
    EXPECT_EQ(masked->argb[7], 0xFFF5EBE1u);
}

// Where the mask bit is set the platform lets the screen through a black pixel and
// inverts the screen under any other colour: on the box's white background, the
// colour's inverse. Each image's top row is unmasked, its bottom row masked.
TEST(IconMaker, AMaskedColourInvertsTheWhiteBackground) {
    const std::uint32_t black = 0, red = 0xC81E28, grey = 0x808080, pale = 0xFFFFFE;
    const struct {
        const char* what;
        int bits;
        bool cursor;
        std::vector<std::uint32_t> colours; // 0x00RRGGBB, one a column
    } cases[] = {
        {"1 bit, black and white", 1, false, {black, white}},
        {"1 bit, a cursor", 1, true, {white, black}},
        {"4 bits", 4, false, {black, white, red, grey, pale}},
        {"8 bits", 8, false, {red, black, grey, white, pale}},
        {"24 bits", 24, false, {black, white, red, grey, pale}},
        {"32 bits without alpha", 32, false, {black, white, red, grey, pale}},
        {"32 bits without alpha, a cursor", 32, true, {pale, grey, red, white, black}},
    };
    for (const auto& c : cases) {
        const int width = static_cast<int>(c.colours.size());
        IconImage entry{RgbImage{width, 2, {}}};
        for (int y = 0; y < 2; ++y)
            for (std::uint32_t colour : c.colours)
                entry.image.rgb.insert(entry.image.rgb.end(), {static_cast<std::uint8_t>(colour >> 16),
                                                               static_cast<std::uint8_t>(colour >> 8),
                                                               static_cast<std::uint8_t>(colour)});
        entry.alpha.assign(static_cast<std::size_t>(width), 255);
        entry.alpha.resize(static_cast<std::size_t>(width) * 2, 0);
        entry.bitsPerPixel = c.bits;
        entry.alphaInPixels = false;
        const PictureFormat format = c.cursor ? PictureFormat::Cursor : PictureFormat::Icon;
        const auto picture = decodeIconOrCursor(c.cursor ? writeCur({entry}, 1, 1) : writeIco({entry}), format);
        ASSERT_TRUE(picture) << c.what;
        ASSERT_EQ(picture->width, width) << c.what;
        ASSERT_EQ(picture->height, 2) << c.what;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t colour = c.colours[static_cast<std::size_t>(x)];
                const std::uint32_t got = picture->argb[static_cast<std::size_t>(y * width + x)];
                EXPECT_EQ(laidOverWhite(got), platformOnWhite(colour, y == 1)) << c.what << " at " << x << "," << y;
                // Only a masked black lets a background of any colour through.
                EXPECT_EQ(got >> 24, y == 1 && colour == black ? 0u : 0xFFu) << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST(IconMaker, PngEntriesAreDecodedWithTheirAlpha) {
    IconImage entry{patternImage(20, 10)};
    entry.png = true;
    entry.alpha.assign(200, 255);
    entry.alpha[3] = 0;
    const auto picture = decodeIconOrCursor(writeIco({entry}));
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 20);
    ASSERT_EQ(picture->height, 10);
    EXPECT_EQ(picture->argb[3] >> 24, 0u);
    EXPECT_EQ(picture->argb[4], opaqueAt(entry.image, 4, 0));
    EXPECT_EQ(picture->argb[199], opaqueAt(entry.image, 19, 9));

    ByteBlock broken = writeIco({entry});
    broken.resize(broken.size() - 30);
    putLe32(broken, 6 + 8, static_cast<std::uint32_t>(broken.size() - 22));
    EXPECT_FALSE(decodeIconOrCursor(broken));
}

TEST(Cursor, DecodesLikeAnIconWithItsFormatKept) {
    IconImage entry{patternImage(32, 32, 16)};
    entry.bitsPerPixel = 4;
    entry.colourCount = 16;
    const auto picture = decodeIconOrCursor(writeCur({entry}, 5, 7), PictureFormat::Cursor);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->format, PictureFormat::Cursor);
    EXPECT_EQ(picture->argb[33], opaqueAt(entry.image, 1, 1));
}

TEST(IconMaker, DamagedImagesFail) {
    IconImage entry{patternImage(8, 8, 16)};
    entry.bitsPerPixel = 8;
    const ByteBlock good = writeIconImage(entry);
    ASSERT_TRUE(makeIconFromImage(good));
    const struct {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool word;
    } cases[] = {
        {"12 bits", 14, 12, true},         {"compressed", 16, 1, false},
        {"header size 12", 0, 12, false},  {"header past the end", 0, 0x10000, false},
        {"zero width", 4, 0, false},       {"negative width", 4, 0xFFFFFFF8u, false},
        {"height 1", 8, 1, false},         {"top-down", 8, static_cast<std::uint32_t>(-16), false},
        {"taller than the data", 8, 40, false}, {"used colours past the end", 32, 0x40000000, false},
        {"huge", 4, 0x10000, false},
    };
    for (const auto& c : cases) {
        ByteBlock bad = good;
        if (c.word) putLe16(bad, c.at, c.value);
        else putLe32(bad, c.at, c.value);
        EXPECT_FALSE(makeIconFromImage(bad)) << c.what;
    }
    // The AND mask is needed unless 32-bit alpha stands in for it.
    EXPECT_FALSE(makeIconFromImage(ByteView(good).first(good.size() - 1)));
    IconImage alpha{solidImage(8, 8, 1, 2, 3)};
    const ByteBlock withAlpha = writeIconImage(alpha);
    EXPECT_TRUE(makeIconFromImage(ByteView(withAlpha).first(withAlpha.size() - 32)));
}

// A 16-bit (x555) DIB icon image of `image`, all opaque, its header giving `width` and
// a stored height of `storedHeight` whatever the image's own size.
ByteBlock dib16(const RgbImage& image, std::int32_t width, std::int32_t storedHeight) {
    ByteBlock out(40, 0);
    putLe32(out, 0, 40);
    putLe32(out, 4, static_cast<std::uint32_t>(width));
    putLe32(out, 8, static_cast<std::uint32_t>(storedHeight));
    putLe16(out, 12, 1);
    putLe16(out, 14, 16);
    const std::size_t stride = (static_cast<std::size_t>(image.width) * 2 + 3) / 4 * 4;
    for (int y = image.height - 1; y >= 0; --y) {
        ByteBlock row(stride, 0);
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t c = pixelAt(image, x, y);
            const unsigned word = ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31);
            putLe16(row, static_cast<std::size_t>(x) * 2, word);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    const std::size_t maskStride = (static_cast<std::size_t>(image.width) + 31) / 32 * 4;
    out.resize(out.size() + maskStride * static_cast<std::size_t>(image.height), 0);
    return out;
}

// A one-entry ICO around image bytes as they are.
ByteBlock icoAround(const ByteBlock& image) {
    const auto size = static_cast<std::uint32_t>(image.size());
    const std::uint8_t directory[22] = {
        0, 0, 1, 0, 1, 0,          // icon, one image
        32, 32, 0, 0, 1, 0, 16, 0, // 32 x 32, planes 1, 16 bits
        static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
        static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24),
        22, 0, 0, 0}; // offset
    ByteBlock out(sizeof directory + image.size());
    std::memcpy(out.data(), directory, sizeof directory);
    std::memcpy(out.data() + sizeof directory, image.data(), image.size());
    return out;
}

// 0xFFRRGGBB of a pixel after 5 bits a channel, widened back to 8.
std::uint32_t opaque555At(const RgbImage& image, int x, int y) {
    const std::uint32_t c = pixelAt(image, x, y);
    std::uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const std::uint32_t v = (c >> (shift + 3)) & 31;
        out |= ((v << 3) | (v >> 2)) << shift;
    }
    return out;
}

TEST(IconMaker, SixteenBitImagesAreFiveBitsAChannel) {
    const RgbImage image = patternImage(7, 3);
    const auto icon = makeIconFromImage(dib16(image, 7, 6));
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, 7);
    ASSERT_EQ(icon->height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            ASSERT_EQ(icon->argb[static_cast<std::size_t>(y * 7 + x)], opaque555At(image, x, y)) << x << "," << y;
}

// An image the maker refuses at its header's size is made again at the default icon
// size, 32 x 32: its bits are read as a 32 x 32 image, which these hold.
TEST(IconRetry, AnImageThatFailsAtItsOwnSizeIsReadAtThirtyTwo) {
    IconImage entry{patternImage(32, 32, 256)};
    entry.bitsPerPixel = 8;
    entry.alpha.assign(32 * 32, 255);
    entry.alpha[5] = 0; // (5, 0) masked
    const struct {
        const char* what;
        std::size_t at; // in the image's information header
        std::uint32_t value;
    } cases[] = {
        {"zero width", 4, 0},
        {"negative width", 4, static_cast<std::uint32_t>(-32)},
        {"stored height 1", 8, 1},
        {"top-down", 8, static_cast<std::uint32_t>(-64)},
        {"larger than the data", 4, 64},
        {"over the decode limit", 4, 0x7FFFFFFF},
    };
    constexpr std::size_t imageAt = 6 + 16;
    for (const auto& c : cases) {
        ByteBlock file = writeIco({entry});
        putLe32(file, imageAt + c.at, c.value);
        ASSERT_FALSE(makeIconFromImage(ByteView(file).subspan(imageAt))) << c.what;
        const auto picture = decodeIconOrCursor(file);
        ASSERT_TRUE(picture) << c.what;
        ASSERT_EQ(picture->width, 32) << c.what;
        ASSERT_EQ(picture->height, 32) << c.what;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const bool masked = x == 5 && y == 0;
                ASSERT_EQ(picture->argb[static_cast<std::size_t>(y * 32 + x)],
                          masked ? maskedPixel(pixelAt(entry.image, x, y)) : opaqueAt(entry.image, x, y))
                    << c.what << " at " << x << "," << y;
            }
        }
    }
}

TEST(IconRetry, ImagesTooSmallForThirtyTwoFailBothTimes) {
    IconImage entry{patternImage(16, 16, 16)};
    entry.bitsPerPixel = 4;
    ByteBlock file = writeIco({entry});
    putLe32(file, 6 + 16 + 4, 0);
    EXPECT_FALSE(decodeIconOrCursor(file));
}

// A 16-bit image gets no second attempt: these bits would make a 32 x 32 icon, yet with
// a zero width in the header the picture fails.
TEST(IconRetry, SixteenBitImagesAreNotRetried) {
    const RgbImage image = patternImage(32, 32);
    const auto good = decodeIconOrCursor(icoAround(dib16(image, 32, 64)));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->argb[33], opaque555At(image, 1, 1));

    const ByteBlock zeroWidth = dib16(image, 0, 64);
    ASSERT_TRUE(makeIconFromImage(zeroWidth, defaultIconSize));
    EXPECT_FALSE(decodeIconOrCursor(icoAround(zeroWidth)));
}

// A PNG file of `pixels` in libpng's simplified `format` (with a colour map when given).
ByteBlock pngOf(int width, int height, png_uint_32 format, const void* pixels, const void* colourMap = nullptr,
                png_uint_32 colourMapEntries = 0) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    image.colormap_entries = colourMapEntries;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colourMap))
        throw std::runtime_error(image.message);
    ByteBlock out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colourMap))
        throw std::runtime_error(image.message);
    return out;
}

// Every PNG colour type comes out as 0xAARRGGBB: grey and palettes widened, a palette's
// transparency and a grey image's alpha kept, 16-bit channels cut to their top byte.
TEST(PngImage, EveryColourTypeBecomesArgb) {
    const std::uint8_t grey[] = {0, 0x7F, 0xFF};
    const std::uint8_t greyAlpha[] = {0x10, 0xFF, 0x80, 0x40, 0xFF, 0};
    const std::uint8_t rgb[] = {1, 2, 3, 0xFE, 0x80, 0x00, 9, 8, 7};
    const std::uint16_t rgba16[] = {0x1234, 0xABCD, 0xFFFF, 0xFFFF, 0, 0, 0, 0xFFFF, 0xFFFF, 0x8000, 0x00FF, 0xFFFF};
    const std::uint8_t indices[] = {2, 0, 1};
    const std::uint8_t colourMap[] = {0x11, 0x22, 0x33, 0xFF, 0xA0, 0xB0, 0xC0, 0x80, 0x01, 0x02, 0x03, 0x00};
    const struct {
        const char* what;
        ByteBlock png;
        std::vector<std::uint32_t> argb;
    } cases[] = {
        {"grey", pngOf(3, 1, PNG_FORMAT_GRAY, grey), {0xFF000000u, 0xFF7F7F7Fu, 0xFFFFFFFFu}},
        {"grey and alpha", pngOf(3, 1, PNG_FORMAT_GA, greyAlpha), {0xFF101010u, 0x40808080u, 0x00FFFFFFu}},
        {"rgb", pngOf(3, 1, PNG_FORMAT_RGB, rgb), {0xFF010203u, 0xFFFE8000u, 0xFF090807u}},
        {"16-bit rgba", pngOf(3, 1, PNG_FORMAT_LINEAR_RGB_ALPHA, rgba16), {0xFF12ABFFu, 0xFF000000u, 0xFFFF8000u}},
        {"palette with transparency", pngOf(3, 1, PNG_FORMAT_RGBA_COLORMAP, indices, colourMap, 3),
         {0x00010203u, 0xFF112233u, 0x80A0B0C0u}},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.png.empty()) << c.what;
        const auto icon = makeIconFromImage(c.png);
        ASSERT_TRUE(icon) << c.what;
        EXPECT_EQ(icon->width, 3) << c.what;
        EXPECT_EQ(icon->height, 1) << c.what;
        EXPECT_EQ(icon->argb, c.argb) << c.what;
    }
}

std::uint32_t pngCrc(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void putBe32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The PNG with its header's width and height replaced and the header's CRC made right.
[[gnu::noinline]] ByteBlock withDeclaredSize(ByteBlock png, std::uint32_t width, std::uint32_t height) {
    if (png.size() < 33) throw std::invalid_argument("not a PNG");
    putBe32(png.data() + 16, width);
    putBe32(png.data() + 20, height);
    putBe32(png.data() + 29, pngCrc(png.data() + 12, 17));
    return png;
}

// A small PNG whose header declares width x height (its CRC made right again): a size
// past the decode limit or past the largest side fails before any row is read.
TEST(PngImage, DeclaredSizesPastTheLimitsFail) {
    const std::uint8_t grey[] = {1, 2, 3, 4};
    const ByteBlock png = pngOf(2, 2, PNG_FORMAT_GRAY, grey);
    ASSERT_TRUE(makeIconFromImage(withDeclaredSize(png, 2, 2)));
    const struct {
        std::uint32_t width, height;
    } sizes[] = {{60000, 60000}, {70000, 1}, {1, 70000}, {0x7FFFFFFF, 0x7FFFFFFF}, {0, 2}};
    for (const auto& size : sizes) {
        EXPECT_FALSE(makeIconFromImage(withDeclaredSize(png, size.width, size.height))) << size.width << " x " << size.height;
    }
}

// Cut anywhere, a PNG entry fails cleanly (the last chunk, IEND, is not needed).
TEST(PngImage, EveryCutOffFailsCleanly) {
    IconImage entry{patternImage(9, 5)};
    entry.png = true;
    const ByteBlock png = writeIconImage(entry);
    ASSERT_TRUE(makeIconFromImage(png));
    for (std::size_t size = 0; size + 12 < png.size(); ++size)
        EXPECT_FALSE(makeIconFromImage(ByteView(png).first(size))) << size;
}

}  // namespace
