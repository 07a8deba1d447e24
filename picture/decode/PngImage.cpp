#include "picture/decode/PngImage.h"

#include "bytes/CheckedSize.h"
#include "bytes/LittleEndian.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

// PNG: an 8-byte signature, then chunks (length, type, data, CRC); the first is IHDR with
// the width and height. Read with libpng, its fatal errors leaving through its setjmp
// path: the two functions that set the jump point (readHeader, readRows) hold nothing
// with a destructor, nor do the callbacks libpng jumps out of; what has one (the read
// structures, the pixel buffer) lives in readPngImage, which is never jumped over. The
// size in IHDR is checked against the decoded-picture limit before any row is read, and
// so is what the file's IDAT chunks can hold: deflate gives at most 1032 bytes for one,
// so a small file declaring a large picture fails before its pixels are allocated.
// libpng's own limits are capped (image sides, ancillary chunks kept, chunk memory).
// A wrong CRC fails a critical chunk (IHDR, PLTE, IDAT) and drops an ancillary one
// (tRNS among them). Gamma and colour profiles (gAMA, sRGB, iCCP) are not applied: the
// samples are shown as stored.

namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Largest side, ancillary chunks kept and bytes for one chunk that libpng accepts.
constexpr png_uint_32 maxSide = 1u << 16;
constexpr png_uint_32 maxCachedChunks = 32;
constexpr png_alloc_size_t maxChunkBytes = 1u << 20;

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
bool dataCouldHoldRows(ByteView bytes, png_uint_32 width, png_uint_32 height, unsigned bitsPerPixel) {
    const std::uint64_t rows = std::uint64_t{height} + std::uint64_t{width} * height * bitsPerPixel / 8;
    return idatBytesPresent(bytes) * maxDeflateRatio >= rows;
}

struct MemorySource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (length > source->size - source->position)
        png_error(png, "cut off");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

[[noreturn]] void onError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onWarning(png_structp, png_const_charp) {}

// Reads the header and sets the transforms that give 8-bit blue, green, red, alpha
// bytes. False on a libpng error.
bool readHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_set_expand(png); // palette and grey below 8 bits to 8 bits; tRNS to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER); // opaque alpha where there is none
    png_set_bgr(png);
    png_set_interlace_handling(png);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    return true;
}

// Starts decompression and reads every row (interlaced passes put together). False on
// a libpng error, or when a row would not be 4 bytes a pixel.
bool readRows(png_structp png, png_infop info, png_bytepp rows, png_uint_32 width) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t{width} * 4)
        return false;
    png_read_image(png, rows);
    return true;
}

struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ReadStructs() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~ReadStructs() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    ReadStructs(const ReadStructs&) = delete;
    ReadStructs& operator=(const ReadStructs&) = delete;
};

void capLimits(png_structp png) {
    png_set_user_limits(png, maxSide, maxSide);
    png_set_chunk_cache_max(png, maxCachedChunks);
    png_set_chunk_malloc_max(png, maxChunkBytes);
}

// Critical chunks must have the right CRC; ancillary ones with a wrong CRC are dropped.
// The zlib stream's Adler-32 is not checked: it covers the same image data as the CRCs
// of the IDAT chunks, which are, and computing it took a third of zlib's time.
void setChecks(png_structp png) {
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_WARN_DISCARD);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
}

} // namespace

bool isPngImage(ByteView bytes) {
    return bytes.size() >= sizeof signature &&
           std::equal(std::begin(signature), std::end(signature), bytes.begin());
}

std::optional<MadeIcon> readPngImage(ByteView bytes) {
    if (!isPngImage(bytes))
        return std::nullopt;
    ReadStructs read;
    if (!read.png || !read.info)
        return std::nullopt;
    capLimits(read.png);
    setChecks(read.png);
    MemorySource source{bytes.data(), bytes.size(), 0};
    png_set_read_fn(read.png, &source, readFromMemory);

    png_uint_32 width = 0, height = 0;
    if (!readHeader(read.png, read.info, &width, &height))
        return std::nullopt;
    const auto size = checkedSize(width, height, 4);
    if (!size || width == 0 || height == 0)
        return std::nullopt;
    const unsigned bitsPerPixel = png_get_bit_depth(read.png, read.info) * png_get_channels(read.png, read.info);
    if (!dataCouldHoldRows(bytes, width, height, bitsPerPixel))
        return std::nullopt;

    MadeIcon icon;
    icon.width = static_cast<int>(width);
    icon.height = static_cast<int>(height);
    icon.argb.resize(*size / 4);
    std::vector<png_bytep> rows(height);
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = reinterpret_cast<png_bytep>(icon.argb.data() + y * width);
    if (!readRows(read.png, read.info, rows.data(), width))
        return std::nullopt;
    // Blue, green, red, alpha bytes are 0xAARRGGBB values on a little-endian machine.
    if constexpr (std::endian::native != std::endian::little)
        for (std::uint32_t& p : icon.argb)
            p = readU32(reinterpret_cast<const std::uint8_t*>(&p));
    return icon;
}
