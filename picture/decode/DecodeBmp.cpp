#include "picture/decode/DecodeBmp.h"

#include "bytes/CheckedSize.h"
#include "bytes/LittleEndian.h"
#include "picture/decode/Dib.h"

#include <cstdlib>

// BMP, uncompressed:
//   file header, 14 bytes: "BM", file size (u32), two reserved words, data offset (u32)
//   information header from byte 14 (fields in Dib.h): 40 bytes, or a later kind whose
//     size field says 108 or 124; width and height are taken as absolute values, a
//     positive height storing rows bottom-up, a negative one top-down; compression 0
//     only; 1, 4, 8, 24 or 32 bits per pixel
//   colour table for 1, 4 and 8 bits right after the information header, at 14 plus the
//     header's size field, when it ends before the pixel data. A size field that leaves
//     no room for it is trusted no further than this: when the table ends exactly at the
//     pixel data if read from byte 54, as after a 40-byte header, it is read there;
//     otherwise the file fails. A size field below 40 (the 12- and 16-byte OS/2 kinds,
//     whose fields lie elsewhere) fails.
//   pixel rows from the data offset, each padded to a multiple of 4 bytes; bytes between
//     the colour table and the data offset are skipped.
// An index past the end of the colour table is drawn black.

namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::size_t headersSize = fileHeaderSize + dibHeaderMinSize; // 54

bool supportedBits(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// Where the colour table of tableBytes bytes starts (see above); nothing when it has no
// place before the pixel data. A picture without a table needs only the 54 bytes of
// headers before its data.
std::optional<std::uint64_t> colourTableOffset(const DibHeader& header, std::uint64_t tableBytes,
                                               std::uint32_t dataOffset) {
    const std::uint64_t afterHeader = fileHeaderSize + std::uint64_t{header.headerSize};
    if (tableBytes == 0)
        return dataOffset >= headersSize ? std::optional<std::uint64_t>{headersSize} : std::nullopt;
    if (afterHeader + tableBytes <= dataOffset)
        return afterHeader;
    if (headersSize + tableBytes == dataOffset)
        return headersSize;
    return std::nullopt;
}

// Pictures whose rows are written with streaming stores: larger than the caches hold,
// so that the rows would leave them before they are read anyway.
constexpr std::size_t streamedFrom = std::size_t{4} << 20;

// The rows as red, green, blue bytes, top row first, each written once straight into
// the pixels (PixelBytes leaves them unzeroed).
void writeRows(PixelBytes& pixels, const std::uint8_t* data, std::size_t stride, std::size_t width,
               std::size_t height, bool bottomUp, int bits, const DibRgbTable& table) {
    const std::size_t rowBytes = width * 3;
    pixels.resize(rowBytes * height);
    const RowStores stores = pixels.size() >= streamedFrom ? RowStores::Streamed : RowStores::Cached;
    for (std::size_t y = 0; y < height; ++y)
        dibRowToRgb(data + (bottomUp ? height - 1 - y : y) * stride, pixels.data() + y * rowBytes, width,
                    bits, table, stores);
    if (stores == RowStores::Streamed)
        endStreamedRows();
}

} // namespace

std::optional<DecodedPicture> decodeBmp(ByteView bytes) {
    if (bytes.size() < headersSize)
        return std::nullopt;
    const auto header = readDibHeader(bytes.subspan(fileHeaderSize));
    if (!header)
        return std::nullopt;
    const std::uint32_t dataOffset = readU32(bytes.data() + 10);
    const std::int64_t width = std::llabs(std::int64_t{header->width});
    const std::int64_t height = std::llabs(std::int64_t{header->height});
    const int bits = header->bits;
    if (header->headerSize < dibHeaderMinSize || header->compression != 0 || !supportedBits(bits) ||
        width == 0 || height == 0)
        return std::nullopt;

    const std::uint64_t tableEntries = header->tableEntries();
    const auto tableAt = colourTableOffset(*header, tableEntries * 4, dataOffset);
    if (!tableAt)
        return std::nullopt;

    const auto outSize = checkedSize(width, height, 3);
    const auto stride = checkedStride(width, bits, 4);
    if (!outSize || !stride)
        return std::nullopt;
    // Every row but the last must be there with its padding; the last without it.
    const std::size_t rowBytes =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 7) / 8;
    const auto data =
        checkedRange(bytes, dataOffset, *stride * static_cast<std::size_t>(height - 1) + rowBytes);
    if (!data)
        return std::nullopt;

    // The table lies before the data offset, which lies inside the bytes.
    const DibRgbTable table =
        readDibRgbTable(bytes.data() + *tableAt, static_cast<std::size_t>(tableEntries), bits);
    std::optional<DecodedPicture> result(std::in_place);
    DecodedPicture& picture = *result;
    picture.format = PictureFormat::Bmp;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.form = PixelForm::Rgb24;
    writeRows(picture.pixels, data->data(), *stride, static_cast<std::size_t>(width),
               static_cast<std::size_t>(height), header->height > 0, bits, table);
    return result;
}
