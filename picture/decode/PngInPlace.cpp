#include "picture/decode/PngInPlace.h"

#include <libdeflate.h>

#include <algorithm>

// Where the filtered rows lie. With H rows of s bytes each (the filter byte and the
// samples) and o bytes of pixels a row, the array is B = max(H o, H s) bytes (rounded
// up to a whole pixel). When a row of pixels takes at least the bytes of a filtered row
// (o >= s), the filtered rows go at the end, from a = B - H s; otherwise at the start,
// a = 0. PngRowReader copies filtered row j out before it writes pixel row j, so pixel
// row j, at [j o, (j + 1) o), may cover filtered rows up to j, which have been read; it
// never reaches row j + 1, which starts at a + (j + 1) s:
//   o < s:  (j + 1) o < (j + 1) s = a + (j + 1) s;
//   o >= s: a >= H o - H s = H (o - s) >= (j + 1)(o - s), as j + 1 <= H,
//           so a + (j + 1) s >= (j + 1) o.
// So no row is written over before it is read.

namespace {

struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(d); }
    Decompressor() = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// The zlib stream of the IDAT chunks as one run of bytes: the chunk's own data when
// there is one, else the chunks' data copied into `joined`.
ByteView zlibStream(const std::vector<ByteView>& pieces, ByteBlock& joined) {
    if (pieces.size() == 1)
        return pieces.front();
    for (ByteView piece : pieces)
        joined.insert(joined.end(), piece.begin(), piece.end());
    return joined;
}

} // namespace

std::size_t pngInPlaceBytes(std::size_t pixelBytes, std::size_t filteredBytes) {
    return (std::max(pixelBytes, filteredBytes) + 3) / 4 * 4;
}

PngInPlaceResult readPngInPlace(const std::vector<ByteView>& imageData, const PngPass& pass, PngRowReader& reader,
                                std::span<std::uint8_t> array) {
    ByteBlock joined;
    const ByteView stream = zlibStream(imageData, joined);
    if (stream.size() < 2 || !pngZlibHeaderValid(stream[0], stream[1]))
        return PngInPlaceResult::Failed;
    const std::size_t rowBytes = std::size_t{pass.width} * 4;
    const std::size_t filtered = std::size_t{pass.height} * pass.stride();
    std::uint8_t* const rows = rowBytes >= pass.stride() ? array.data() + array.size() - filtered : array.data();

    Decompressor decompressor;
    if (!decompressor.d)
        return PngInPlaceResult::Failed;
    // With no place for the size it gave, libdeflate succeeds only when the stream ends
    // with exactly `filtered` bytes; the Adler-32 after it is not read.
    switch (libdeflate_deflate_decompress(decompressor.d, stream.data() + 2, stream.size() - 2, rows, filtered,
                                          nullptr)) {
    case LIBDEFLATE_SUCCESS:
        break;
    case LIBDEFLATE_SHORT_OUTPUT:
        return PngInPlaceResult::Failed;
    default:
        return PngInPlaceResult::Unsure;
    }
    reader.startPass(pass);
    for (std::uint32_t j = 0; j < pass.height; ++j)
        if (!reader.take(rows + std::size_t{j} * pass.stride()))
            return PngInPlaceResult::Failed;
    return PngInPlaceResult::Read;
}
