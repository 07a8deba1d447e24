#include "picture/decode/GifStream.h"

#include "bytes/CheckedSize.h"
#include "bytes/LittleEndian.h"
#include "picture/decode/GifLzw.h"

#include <algorithm>
#include <cstring>

// GIF:
//   header "GIF87a" or "GIF89a"; logical screen: width, height (u16 at 6, 8), packed
//     byte (10: bit 7 global table, bits 0..2 its size as 2^(n+1) entries),
//     background index (11), aspect (12); then the global table, 3 bytes an entry.
//   blocks: 0x21 label sub-blocks... (an extension), 0x2C (an image), 0x3B (the end).
//     Sub-blocks are a length byte and that many bytes; length 0 ends them.
//   graphic control extension (0x21 0xF9): sub-block of 4: packed (bits 2..4
//     disposal, bit 0 transparency), delay (u16), transparent index.
//   image: left, top, width, height (u16), packed (bit 7 local table, bit 6
//     interlaced, bits 0..2 table size); the local table; the minimum LZW code size;
//     the code bytes in sub-blocks. Interlaced rows come in four passes: rows 0, 8,
//     16...; 4, 12...; 2, 6...; 1, 3...
// Choices where the file leaves things open:
//   - No colour table at all: index i is grey i.
//   - Rows of a non-interlaced image past the screen's height are decoded but not kept
//     (they never show), so a tall image on a small screen costs no more memory than
//     the screen's rows.
//   - A minimum code size outside 2..11 or a bad code ends the image's pixels; the
//     stream reads on after its sub-blocks.

namespace {

constexpr std::size_t screenHeaderSize = 13;
constexpr std::size_t descriptorSize = 9;

GifColours readColours(const std::uint8_t* p, int count) {
    GifColours colours;
    colours.count = count;
    for (int i = 0; i < count; ++i, p += 3)
        colours.rgb[static_cast<std::size_t>(i)] =
            (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    return colours;
}

GifColours greyRamp() {
    GifColours colours;
    for (std::uint32_t i = 0; i < 256; ++i)
        colours.rgb[i] = i * 0x010101u;
    colours.count = 256;
    return colours;
}

int tableEntries(std::uint8_t packed) {
    return 2 << (packed & 7);
}

// The passes of an interlaced image: first row and step.
constexpr int passStart[4] = {0, 4, 2, 1};
constexpr int passStep[4] = {8, 8, 4, 2};

int rowsInPass(int height, int pass) {
    return height > passStart[pass]
               ? (height - passStart[pass] + passStep[pass] - 1) / passStep[pass]
               : 0;
}

// Where display row y of an interlaced image comes in the file's row order.
int interlacedOrder(int height, int y) {
    int before = 0;
    for (int pass = 0; pass < 4; ++pass) {
        if (y % passStep[pass] == passStart[pass])
            return before + y / passStep[pass];
        before += rowsInPass(height, pass);
    }
    return before; // not reached: every row is in one pass
}

} // namespace

std::optional<GifScreen> readGifScreen(ByteView bytes) {
    if (bytes.size() <= screenHeaderSize)
        return std::nullopt;
    const std::uint8_t* p = bytes.data();
    GifScreen screen;
    screen.width = readU16(p + 6);
    screen.height = readU16(p + 8);
    screen.backgroundIndex = p[11];
    screen.firstBlock = screenHeaderSize;
    if (screen.width == 0 || screen.height == 0)
        return std::nullopt;
    if (p[10] & 0x80) {
        const int count = tableEntries(p[10]);
        const auto table =
            checkedRange(bytes, screenHeaderSize, static_cast<std::uint64_t>(count) * 3);
        if (!table)
            return std::nullopt;
        screen.global = readColours(table->data(), count);
        screen.firstBlock += table->size();
    }
    return screen;
}

const std::uint8_t* GifImage::rowAt(int y, int& decodedInRow) const {
    const int order = interlaced ? interlacedOrder(height, y) : y;
    const std::size_t start = static_cast<std::size_t>(order) * static_cast<std::size_t>(width);
    decodedInRow = decoded > start ? static_cast<int>(std::min<std::size_t>(
                                         decoded - start, static_cast<std::size_t>(width)))
                                   : 0;
    return decodedInRow > 0 ? pixels.data() + start : nullptr;
}

GifStream::GifStream(ByteView data, const GifScreen& logicalScreen)
    : bytes(data), screen(logicalScreen), at(logicalScreen.firstBlock) {}

void GifStream::restart() {
    at = screen.firstBlock;
}

GifStream::Result GifStream::next(GifImage& image) {
    if (cutInsideImage)
        return Result::Broken;
    while (at < bytes.size()) {
        const std::uint8_t introducer = bytes[at++];
        if (introducer == 0x3B || introducer == 0)
            return Result::Trailer;
        if (introducer == 0x2C)
            return readImage(image);
        if (introducer != 0x21)
            return Result::Broken;
        if (at >= bytes.size())
            return Result::Broken;
        const std::uint8_t label = bytes[at++];
        if (label == 0xF9) {
            if (!readControl())
                return Result::Broken;
        } else if (label == 0x01 || label == 0xFE || label == 0xFF) {
            if (!skipSubBlocks())
                return Result::Broken;
        } else {
            return Result::UnknownExtension;
        }
    }
    return Result::NoTrailer;
}

bool GifStream::skipSubBlocks() {
    while (at < bytes.size()) {
        const std::size_t length = bytes[at++];
        if (length == 0)
            return true;
        if (length > bytes.size() - at)
            return false;
        at += length;
    }
    return false;
}

bool GifStream::readControl() {
    if (at < bytes.size() && bytes[at] >= 4 && bytes.size() - at > 4) {
        const std::uint8_t* p = bytes.data() + at + 1;
        control.disposal = (p[0] >> 2) & 7;
        control.transparent = (p[0] & 1) != 0;
        control.delay = readU16(p + 1);
        control.transparentIndex = p[3];
    }
    return skipSubBlocks();
}

// Joins the image's code sub-blocks into `joined`, followed by zeroed slack.
bool GifStream::joinSubBlocks() {
    joined.clear();
    bool complete = false;
    while (at < bytes.size()) {
        const std::size_t length = bytes[at++];
        if (length == 0) {
            complete = true;
            break;
        }
        const std::size_t take = std::min(length, bytes.size() - at);
        joined.insert(joined.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + take));
        at += take;
    }
    joined.insert(joined.end(), lzwSlack, 0);
    return complete;
}

GifStream::Result GifStream::readImage(GifImage& image) {
    if (bytes.size() - at < descriptorSize)
        return Result::Broken;
    const std::uint8_t* p = bytes.data() + at;
    image.left = readU16(p);
    image.top = readU16(p + 2);
    image.width = readU16(p + 4);
    image.height = readU16(p + 6);
    image.interlaced = (p[8] & 0x40) != 0;
    image.control = control;
    control.disposal = 0;
    at += descriptorSize;
    if (p[8] & 0x80) {
        const int count = tableEntries(p[8]);
        const auto table = checkedRange(bytes, at, static_cast<std::uint64_t>(count) * 3);
        if (!table)
            return Result::Broken;
        image.colours = readColours(table->data(), count);
        at += table->size();
    } else {
        image.colours = screen.global.count > 0 ? screen.global : greyRamp();
    }
    if (at >= bytes.size())
        return Result::Broken;
    const int minimumCodeSize = bytes[at++];
    const bool complete = joinSubBlocks();
    cutInsideImage = !complete;

    // Rows past the screen's height never show, whatever the image's offset;
    // interlaced ones come mixed in with the others, so all are kept.
    const int shownRows = image.interlaced ? image.height : std::min(screen.height, image.height);
    const auto capacity = checkedSize(image.width, shownRows);
    image.decoded = 0;
    if (capacity && *capacity > 0) {
        image.pixels.resize(*capacity + lzwSlack); // unzeroed: only the decoded bytes are ever read
        image.decoded = decodeLzw(ByteView(joined).first(joined.size() - lzwSlack), minimumCodeSize,
                                  image.pixels.data(), *capacity);
    }
    if (complete)
        return Result::Image;
    return image.decoded > 0 ? Result::CutImage : Result::Broken;
}
