#pragma once
// The device-independent bitmap (DIB) pieces that BMP files and the images inside ICO
// and CUR files share: the information header's fields, the colour table and the
// conversion of one row of colour bits.
//
//   information header: size (u32, at 0), width (i32, 4), height (i32, 8), planes
//     (u16, 12), bits per pixel (u16, 14), compression (u32, 16), image size,
//     resolutions, used colours (u32, 32), important colours; 40 bytes, or more in
//     later kinds (108, 124)
//   colour table for 1, 4 and 8 bits: used colours (or 2^bits when 0) entries of blue,
//     green, red, reserved
//   rows padded to a multiple of 4 bytes; 1, 4 and 8 bits hold colour table indices
//     packed from the most significant bit; 16 bits a little-endian word of 5-bit red,
//     green and blue (top bit unused); 24 bits blue, green, red; 32 bits blue, green,
//     red and a fourth byte (alpha, in icons).
// An index past the end of the colour table is black.
#include "bytes/ByteBlock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

inline constexpr std::size_t dibHeaderMinSize = 40;

struct DibHeader {
    std::uint32_t headerSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0; // as stored (sign and, in icons, the mask's rows included)
    int bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t usedColours = 0;

    // Entries of the colour table: used colours, or 2^bits when that is 0; none above 8
    // bits.
    std::uint64_t tableEntries() const;
};

// The fields of the 40 bytes at the start of `header`; nothing when fewer are there.
std::optional<DibHeader> readDibHeader(ByteView header);

// Each entry twice: red, green, blue, 0 (for 24-bit rows) and opaque 0xFFRRGGBB.
struct DibPalette {
    std::array<std::array<std::uint8_t, 4>, 256> rgb{};
    std::array<std::uint32_t, 256> argb{};
};

// Reads `entries` 4-byte entries from `table` (which holds them all), at most the 2^bits
// an index can reach; the others stay black.
DibPalette readDibPalette(const std::uint8_t* table, std::size_t entries, int bits);

// The colour table for rows made into red, green, blue bytes: each entry as red, green,
// blue, 0, so that one 4-byte copy writes a pixel.
using DibRgbTable = std::array<std::array<std::uint8_t, 4>, 256>;

// Reads `entries` 4-byte entries from `table` (which holds them all), at most the 2^bits
// an index can reach; the others are black.
DibRgbTable readDibRgbTable(const std::uint8_t* table, std::size_t entries, int bits);

// How a row is written: through the cache, or (8-bit rows, on x86) with streaming
// stores that skip it, for pictures too large to stay in the cache anyway.
enum class RowStores { Cached, Streamed };

// One row of `width` pixels of `bits` (1, 4, 8, 16, 24 or 32) as red, green, blue bytes.
void dibRowToRgb(const std::uint8_t* src, std::uint8_t* dst, std::size_t width, int bits,
                 const DibRgbTable& table, RowStores stores = RowStores::Cached);

// Orders the streaming stores dibRowToRgb may have made (8-bit rows, on x86) before
// any store that follows, such as the one handing the pixels to another thread.
void endStreamedRows();

// One row as 0xAARRGGBB: 32 bits keep their fourth byte as alpha; the rest are opaque.
void dibRowToArgb(const std::uint8_t* src, std::uint32_t* dst, std::size_t width, int bits,
                  const DibPalette& palette);
