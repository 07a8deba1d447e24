#include "picture/decode/PngChunks.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

// A PNG is an 8-byte signature, then chunks: length (u32, big-endian, at most 2^31 - 1),
// a type of four letters, the data, and a CRC-32 of the type and data. A type whose
// first letter is upper case is critical. IHDR comes first (13 bytes: width, height,
// bit depth, colour type, compression, filter and interlace methods); PLTE before the
// image data for palette images; tRNS before the image data; then one run of IDAT chunks.
//
// The rules: a chunk cut short, a name that is not four letters, a critical chunk with
// a wrong CRC, a second IHDR or PLTE, a missing or empty palette, an unknown critical
// chunk, or IEND before any image data fails the file. An ancillary chunk with a wrong
// CRC is dropped, and so is a tRNS chunk out of place, repeated, of the wrong length,
// or in an image with its own alpha. A PLTE in a grey image is ignored; in an RGB image
// it is only a suggestion and is ignored too. Nothing after the last IDAT chunk is read.

namespace {

constexpr std::size_t signatureSize = 8;
constexpr std::uint32_t maxChunkLength = 0x7FFFFFFF;
constexpr std::uint32_t opaqueBlack = 0xFF000000u;

std::uint32_t readU32BigEndian(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct Chunk {
    char type[4];
    ByteView data;
    bool crcRight = false;
    std::size_t next = 0; // where the following chunk starts

    bool is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
    bool critical() const { return (type[0] & 0x20) == 0; }
};

bool isLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The whole chunk at `at`, its CRC checked; nothing when it is cut short or malformed.
std::optional<Chunk> chunkAt(ByteView bytes, std::size_t at) {
    if (bytes.size() - at < 8)
        return std::nullopt;
    const std::uint8_t* p = bytes.data() + at;
    const std::uint32_t length = readU32BigEndian(p);
    if (length > maxChunkLength || !std::all_of(p + 4, p + 8, isLetter))
        return std::nullopt;
    if (bytes.size() - at - 8 < std::uint64_t{length} + 4)
        return std::nullopt;
    Chunk chunk;
    std::memcpy(chunk.type, p + 4, 4);
    chunk.data = bytes.subspan(at + 8, length);
    const std::uint32_t crc = libdeflate_crc32(0, p + 4, std::size_t{length} + 4);
    chunk.crcRight = crc == readU32BigEndian(p + 8 + length);
    chunk.next = at + 8 + length + 4;
    return chunk;
}

bool validDepth(PngColourType type, int depth) {
    switch (type) {
    case PngColourType::Grey:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case PngColourType::Palette:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case PngColourType::Rgb:
    case PngColourType::GreyAlpha:
    case PngColourType::RgbAlpha:
        return depth == 8 || depth == 16;
    }
    return false;
}

std::optional<PngHeader> readHeader(ByteView data) {
    if (data.size() != 13)
        return std::nullopt;
    const std::uint8_t* p = data.data();
    PngHeader header;
    header.width = readU32BigEndian(p);
    header.height = readU32BigEndian(p + 4);
    header.bitDepth = p[8];
    const std::uint8_t type = p[9];
    if (header.width == 0 || header.height == 0 || header.width > maxPngSide || header.height > maxPngSide)
        return std::nullopt;
    if (type > 6 || type == 1 || type == 5)
        return std::nullopt;
    header.colourType = static_cast<PngColourType>(type);
    if (!validDepth(header.colourType, header.bitDepth) || p[10] != 0 || p[11] != 0 || p[12] > 1)
        return std::nullopt;
    header.interlaced = p[12] == 1;
    return header;
}

// What the walk has met so far.
struct Walk {
    PngChunks found;
    bool haveHeader = false;
    bool havePalette = false;
    bool haveTransparency = false;
    std::size_t paletteEntries = 0;
};

bool readPalette(Walk& walk, ByteView data) {
    if (walk.havePalette)
        return false;
    walk.havePalette = true;
    if (walk.found.header.colourType != PngColourType::Palette)
        return true;
    if (data.empty() || data.size() % 3 != 0 || data.size() > 3 * 256)
        return false;
    const std::size_t reachable = std::size_t{1} << walk.found.header.bitDepth;
    walk.paletteEntries = std::min(data.size() / 3, reachable);
    walk.found.palette.fill(opaqueBlack);
    for (std::size_t i = 0; i < walk.paletteEntries; ++i) {
        const std::uint8_t* e = data.data() + 3 * i;
        walk.found.palette[i] = opaqueBlack | std::uint32_t{e[0]} << 16 | std::uint32_t{e[1]} << 8 | e[2];
    }
    return true;
}

std::uint16_t sampleAt(ByteView data, std::size_t i, int depth) {
    const auto value = static_cast<std::uint16_t>(data[2 * i] << 8 | data[2 * i + 1]);
    return depth == 16 ? value : static_cast<std::uint16_t>(value & ((1u << depth) - 1));
}

void readTransparency(Walk& walk, ByteView data) {
    if (walk.haveTransparency)
        return;
    const PngHeader& header = walk.found.header;
    switch (header.colourType) {
    case PngColourType::Palette:
        if (!walk.havePalette || data.empty() || data.size() > walk.paletteEntries)
            return;
        for (std::size_t i = 0; i < data.size(); ++i)
            walk.found.palette[i] = (walk.found.palette[i] & 0x00FFFFFFu) | std::uint32_t{data[i]} << 24;
        break;
    case PngColourType::Grey:
        if (data.size() != 2)
            return;
        walk.found.transparentKey = {sampleAt(data, 0, header.bitDepth), 0, 0};
        break;
    case PngColourType::Rgb:
        if (data.size() != 6)
            return;
        walk.found.transparentKey = {sampleAt(data, 0, header.bitDepth), sampleAt(data, 1, header.bitDepth),
                                     sampleAt(data, 2, header.bitDepth)};
        break;
    default:
        return;
    }
    walk.haveTransparency = true;
}

// Takes in one chunk before the image data has ended; false when it fails the file.
bool takeChunk(Walk& walk, const Chunk& chunk) {
    if (!walk.haveHeader) {
        const auto header = chunk.is("IHDR") && chunk.crcRight ? readHeader(chunk.data) : std::nullopt;
        walk.found.header = header.value_or(PngHeader{});
        walk.haveHeader = header.has_value();
        return walk.haveHeader;
    }
    if (!chunk.crcRight)
        return !chunk.critical();
    if (chunk.is("IDAT")) {
        if (walk.found.header.colourType == PngColourType::Palette && walk.paletteEntries == 0)
            return false;
        walk.found.imageData.push_back(chunk.data);
        return true;
    }
    if (chunk.is("PLTE"))
        return readPalette(walk, chunk.data);
    if (chunk.is("tRNS"))
        readTransparency(walk, chunk.data);
    return !chunk.critical();
}

bool imageDataEnded(const Walk& walk, ByteView bytes, std::size_t at) {
    if (walk.found.imageData.empty())
        return false;
    return bytes.size() - at < 8 || std::memcmp(bytes.data() + at + 4, "IDAT", 4) != 0;
}

} // namespace

int PngHeader::channels() const {
    switch (colourType) {
    case PngColourType::Rgb:
        return 3;
    case PngColourType::GreyAlpha:
        return 2;
    case PngColourType::RgbAlpha:
        return 4;
    default:
        return 1;
    }
}

std::optional<PngChunks> readPngChunks(ByteView bytes) {
    if (bytes.size() < signatureSize)
        return std::nullopt;
    Walk walk;
    std::size_t at = signatureSize;
    while (!imageDataEnded(walk, bytes, at)) {
        const auto chunk = chunkAt(bytes, at);
        if (!chunk || !takeChunk(walk, *chunk))
            return std::nullopt;
        at = chunk->next;
    }
    return std::move(walk.found);
}
