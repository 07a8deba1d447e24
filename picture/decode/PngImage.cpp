#include "picture/decode/PngImage.h"

#include "bytes/CheckedSize.h"
#include "picture/decode/PngChunks.h"
#include "picture/decode/PngPixelRows.h"
#include "picture/decode/PngUnfilter.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>

// A PNG is read in three steps. Its chunks are walked and checked first (PngChunks.cpp):
// the header, the colours and where the image data lies. Then the sizes: the picture's
// against the decoded-picture limit, and what the file's IDAT chunks can hold (deflate
// gives at most 1032 bytes for one, so a small file declaring a large picture fails
// before its pixels are allocated). Then the image data, a zlib stream, is inflated
// whole with libdeflate into the filtered rows of every pass, and each row is unfiltered
// and turned into 0xAARRGGBB pixels while it is still in the cache (Adam7 passes put in
// their places). The inflated rows must fill exactly the picture's passes: data that
// ends early, or goes on past them, fails. The zlib stream's Adler-32 is not checked:
// it covers the same image data as the CRCs of the IDAT chunks, which are. Gamma and
// colour profiles (gAMA, sRGB, iCCP) are not applied: the samples are shown as stored.
//
// The inflated rows are held whole beside the pixels; they may take no more than the
// decoded-picture limit plus a filter byte a row (so a 16-bit RGBA picture over 32
// million pixels fails).

namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Bytes of image data one byte of a deflate stream can give at the most: a match of 258
// bytes written in two one-bit codes.
constexpr std::uint64_t maxDeflateRatio = 1032;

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

// One pass of the picture: its pixels are at (x0 + i * dx, y0 + j * dy).
struct Pass {
    std::uint32_t x0, y0, dx, dy;
    std::uint32_t width = 0, height = 0;
    std::size_t rowBytes = 0; // without the filter byte
};

std::vector<Pass> passesOf(const PngHeader& header) {
    static constexpr Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr Pass whole[] = {{0, 0, 1, 1}};
    std::vector<Pass> passes;
    for (Pass pass : header.interlaced ? std::span<const Pass>(adam7) : std::span<const Pass>(whole)) {
        if (header.width <= pass.x0 || header.height <= pass.y0)
            continue; // an empty pass has no rows, not even filter bytes
        pass.width = (header.width - pass.x0 + pass.dx - 1) / pass.dx;
        pass.height = (header.height - pass.y0 + pass.dy - 1) / pass.dy;
        pass.rowBytes = (std::size_t{pass.width} * static_cast<unsigned>(header.bitsPerPixel()) + 7) / 8;
        passes.push_back(pass);
    }
    return passes;
}

// Bytes of the inflated image data: each pass's rows, each with its filter byte. The
// sides are at most 2^16 and a pixel 64 bits, so this cannot overflow.
std::uint64_t filteredBytes(const std::vector<Pass>& passes) {
    std::uint64_t total = 0;
    for (const Pass& pass : passes)
        total += std::uint64_t{pass.height} * (pass.rowBytes + 1);
    return total;
}

// The zlib stream of the IDAT chunks as one run of bytes: the chunk's own data when
// there is one, else the chunks' data copied into `joined`.
ByteView zlibStream(const std::vector<ByteView>& pieces, ByteBlock& joined) {
    if (pieces.size() == 1)
        return pieces.front();
    for (ByteView piece : pieces)
        joined.insert(joined.end(), piece.begin(), piece.end());
    return joined;
}

struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(d); }
    Decompressor() = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// Inflates the zlib stream into exactly `out.size()` bytes. The header must name deflate
// with a window of at most 32 KiB and no preset dictionary.
bool inflateExactly(ByteView stream, std::span<std::uint8_t> out) {
    if (stream.size() < 2)
        return false;
    const unsigned cmf = stream[0], flg = stream[1];
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf << 8 | flg) % 31 != 0 || (flg & 0x20) != 0)
        return false;
    Decompressor decompressor;
    if (!decompressor.d)
        return false;
    // With no place for the size it gave, libdeflate fails unless it gives exactly out.size().
    return libdeflate_deflate_decompress(decompressor.d, stream.data() + 2, stream.size() - 2, out.data(), out.size(),
                                         nullptr) == LIBDEFLATE_SUCCESS;
}

// Unfilters the rows of one pass, from `data` on, handing each to `take(row, j)`. False
// on an unknown filter type. `zeros` is a row of zeros as long as the pass's rows.
template <class Take>
bool unfilterPass(const Pass& pass, std::uint8_t* data, const std::uint8_t* zeros, std::size_t pixelBytes,
                  Take take) {
    const std::uint8_t* above = zeros;
    for (std::uint32_t j = 0; j < pass.height; ++j, data += pass.rowBytes + 1) {
        std::uint8_t* row = data + 1;
        if (!unfilterPngRow(data[0], row, above, pass.rowBytes, pixelBytes))
            return false;
        take(row, j);
        above = row;
    }
    return true;
}

// The picture of a plain (not interlaced) file: each row appended as it is made, so the
// pixels are written once.
bool readPlain(const Pass& pass, std::uint8_t* data, const std::uint8_t* zeros, std::size_t pixelBytes,
               const PngPixelRows& rows, std::vector<std::uint32_t>& argb) {
    std::vector<std::uint32_t> line(pass.width);
    return unfilterPass(pass, data, zeros, pixelBytes, [&](const std::uint8_t* row, std::uint32_t) {
        rows.toArgb(row, line.data(), line.size());
        argb.insert(argb.end(), line.begin(), line.end());
    });
}

// The picture of an interlaced file: each pass's pixels put in their places.
bool readInterlaced(const PngHeader& header, const std::vector<Pass>& passes, std::uint8_t* data,
                    const std::uint8_t* zeros, std::size_t pixelBytes, const PngPixelRows& rows,
                    std::vector<std::uint32_t>& argb) {
    argb.resize(std::size_t{header.width} * header.height);
    std::vector<std::uint32_t> line(header.width);
    for (const Pass& pass : passes) {
        const bool done = unfilterPass(pass, data, zeros, pixelBytes, [&](const std::uint8_t* row, std::uint32_t j) {
            rows.toArgb(row, line.data(), pass.width);
            std::uint32_t* to = argb.data() + (std::size_t{pass.y0} + std::size_t{j} * pass.dy) * header.width + pass.x0;
            for (std::uint32_t i = 0; i < pass.width; ++i)
                to[std::size_t{i} * pass.dx] = line[i];
        });
        if (!done)
            return false;
        data += std::size_t{pass.height} * (pass.rowBytes + 1);
    }
    return true;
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
    const std::vector<Pass> passes = passesOf(header);
    const std::uint64_t inflated = filteredBytes(passes);
    if (inflated > maxDecodedBytes + header.height)
        return std::nullopt;

    MadeIcon icon;
    icon.width = static_cast<int>(header.width);
    icon.height = static_cast<int>(header.height);
    icon.argb.reserve(*size / 4); // the pixels first: the larger allocation fails before any other
    ByteBlock joined;
    const ByteView stream = zlibStream(chunks->imageData, joined);
    const auto data = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(inflated));
    if (!inflateExactly(stream, {data.get(), static_cast<std::size_t>(inflated)}))
        return std::nullopt;

    const auto pixelBytes = static_cast<std::size_t>(std::max(1, header.bitsPerPixel() / 8));
    const ByteBlock zeros(std::max_element(passes.begin(), passes.end(), [](const Pass& a, const Pass& b) {
                              return a.rowBytes < b.rowBytes;
                          })->rowBytes);
    const PngPixelRows rows(*chunks);
    const bool read = header.interlaced
                          ? readInterlaced(header, passes, data.get(), zeros.data(), pixelBytes, rows, icon.argb)
                          : readPlain(passes.front(), data.get(), zeros.data(), pixelBytes, rows, icon.argb);
    if (!read)
        return std::nullopt;
    return icon;
}
