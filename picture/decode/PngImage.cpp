#include "picture/decode/PngImage.h"

#include "bytes/CheckedSize.h"
#include "picture/decode/PngChunks.h"
#include "picture/decode/PngInPlace.h"
#include "picture/decode/PngPasses.h"
#include "picture/decode/PngRowReader.h"
#include "picture/decode/PngStreamed.h"

#include <algorithm>
#include <cstring>

// A PNG is read in three steps. Its chunks are walked and checked first (PngChunks.cpp):
// the header, the colours and where the image data lies. Then the sizes: the picture's
// against the decoded-picture limit, and what the file's IDAT chunks can hold (deflate
// gives at most 1032 bytes for one, so a small file declaring a large picture fails
// before its pixels are allocated); the inflated rows too may take no more than the
// decoded-picture limit plus a filter byte a row (so a 16-bit RGBA picture over 32
// million pixels fails), which bounds the work one file can ask for. Then the image
// data, a zlib stream, is inflated and each row unfiltered and turned into 0xAARRGGBB
// pixels (Adam7 passes put in their places), on one of two roads that never hold a
// second copy of the picture:
//  - in place (PngInPlace.cpp): a plain picture whose inflated rows take little more
//    than its pixels, with its image data in one chunk or little of it, is inflated
//    whole by libdeflate into the pixel array itself;
//  - streamed (PngStreamed.cpp): anything else, and whatever libdeflate refuses, is
//    inflated a few rows at a time by zlib.
// The rows must all be there: data that ends before the last row fails. As in libpng,
// data that goes on past the last row, or stops after it with no final deflate block,
// still gives the picture. The zlib stream's Adler-32 is not checked: it covers the same
// image data as the CRCs of the IDAT chunks, which are. Gamma and colour profiles
// (gAMA, sRGB, iCCP) are not applied: the samples are shown as stored.

namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Bytes of image data one byte of a deflate stream can give at the most: a match of 258
// bytes written in two one-bit codes.
constexpr std::uint64_t maxDeflateRatio = 1032;

// Bytes beyond its pixels that the in-place road may hold: the array's room for rows
// wider than their pixels, and the image data joined from its chunks.
constexpr std::uint64_t inPlaceSlack = 16 * 1024 * 1024;

std::uint32_t readU32BigEndian(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The bytes of IDAT data the file holds (as far as its chunks are really there).
std::uint64_t idatBytesPresent(ByteView bytes) {
    std::uint64_t total = 0;
    std::size_t at = sizeof signature;
    while (bytes.size() - at >= 8) {
        const std::uint32_t length = readU32BigEndian(bytes.data() + at);
        const std::size_t dataAt = at + 8;
        const std::size_t present = std::min<std::size_t>(length, bytes.size() - dataAt);
        if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0)
            total += present;
        if (present < length || bytes.size() - dataAt - present < 4)
            break;
        at = dataAt + present + 4;
    }
    return total;
}

// Whether the IDAT data could hold the rows of a picture of this size: a filter byte a
// row and the samples, fewer than any interlaced layout needs.
bool dataCouldHoldRows(ByteView bytes, const PngHeader& header) {
    const std::uint64_t rows = std::uint64_t{header.height} +
                               std::uint64_t{header.width} * header.height * static_cast<unsigned>(header.bitsPerPixel()) / 8;
    return idatBytesPresent(bytes) * maxDeflateRatio >= rows;
}

// Whether the picture takes the in-place road.
bool fitsInPlace(const PngChunks& chunks, std::uint64_t pixelBytes, std::uint64_t filteredBytes) {
    if (chunks.header.interlaced)
        return false;
    std::uint64_t joined = 0;
    if (chunks.imageData.size() > 1)
        for (ByteView piece : chunks.imageData)
            joined += piece.size();
    return std::max(pixelBytes, filteredBytes) - pixelBytes + joined <= inPlaceSlack;
}

} // namespace

bool isPngImage(ByteView bytes) {
    return bytes.size() >= sizeof signature &&
           std::equal(std::begin(signature), std::end(signature), bytes.begin());
}

std::optional<MadeIcon> readPngImage(ByteView bytes) {
    if (!isPngImage(bytes))
        return std::nullopt;
    const auto chunks = readPngChunks(bytes);
    if (!chunks)
        return std::nullopt;
    const PngHeader& header = chunks->header;
    const auto size = checkedSize(header.width, header.height, 4);
    if (!size || !dataCouldHoldRows(bytes, header))
        return std::nullopt;
    const std::vector<PngPass> passes = pngPasses(header);
    const std::uint64_t inflated = pngFilteredBytes(passes);
    if (inflated > maxDecodedBytes + header.height)
        return std::nullopt;

    MadeIcon icon;
    icon.width = static_cast<int>(header.width);
    icon.height = static_cast<int>(header.height);
    // The pixels first: the larger allocation fails before any other.
    const bool inPlace = fitsInPlace(*chunks, *size, inflated);
    icon.argb.resize((inPlace ? pngInPlaceBytes(*size, static_cast<std::size_t>(inflated)) : *size) / 4);
    PngRowReader reader(*chunks, passes, icon.argb.data());
    auto result = PngInPlaceResult::Unsure;
    if (inPlace)
        result = readPngInPlace(chunks->imageData, passes.front(), reader,
                                {reinterpret_cast<std::uint8_t*>(icon.argb.data()), icon.argb.size() * 4});
    if (result == PngInPlaceResult::Unsure)
        result = readPngStreamed(chunks->imageData, passes, reader) ? PngInPlaceResult::Read : PngInPlaceResult::Failed;
    if (result != PngInPlaceResult::Read)
        return std::nullopt;
    icon.argb.resize(*size / 4);
    return icon;
}
