#include "picture/decode/DecodeJpeg.h"

#include "bytes/CheckedSize.h"

#include <algorithm>
#include <cstdio>
#include <csetjmp>
#include <new>
#include <jpeglib.h>

// JPEG, through libjpeg's decompressor with its default parameters but one: colour and
// grayscale pictures both come out as RGB rows, which libjpeg writes straight into the
// picture (a gray sample into all three channels).
// CMYK and YCCK pictures come out as four components; they are turned into RGB as
// Adobe writes them (inverted CMYK: red = C * K / 255 and so on), which is what
// nearly every such file needs.
//
// Cost: what the frame header declares is checked against the decode limit before
// any pixel is decoded: the output rows (width x height x 3) and, for progressive and
// other multi-scan files, libjpeg's whole-image coefficient buffers, which
// jpeg_start_decompress fills before it returns. libjpeg's own working memory is capped
// at the same limit, and a multi-scan file may make only so many passes over its
// coefficients, so a small file declaring a huge picture fails in milliseconds.
//
// A fatal libjpeg error longjmps back to runDecoder, which destroys the decompressor
// and fails, also when it comes after the last scanline (in jpeg_finish_decompress).
// Only libjpeg's frames and the source callbacks below are jumped over, and nothing in
// them has a destructor; the output buffer belongs to decodeJpeg's frame, which the
// jump never leaves.

namespace {

const JOCTET endOfImage[2] = {0xFF, 0xD9};

struct ErrorManager {
    jpeg_error_mgr standard;
    std::jmp_buf jump;
};

struct Source {
    jpeg_source_mgr manager;
    const JOCTET* next; // the bytes not yet handed out
    std::size_t left;
};

[[noreturn]] void fatalError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void silentMessage(j_common_ptr) {}

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

// Hands out the next piece of at most jpegPieceSize bytes; when the bytes have run out,
// an end-of-image marker, so a cut-off picture is completed from what arrived.
boolean fillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<Source*>(info->src);
    if (source->left == 0) {
        source->manager.next_input_byte = endOfImage;
        source->manager.bytes_in_buffer = sizeof endOfImage;
        return TRUE;
    }
    const std::size_t n = source->left < jpegPieceSize ? source->left : jpegPieceSize;
    source->manager.next_input_byte = source->next;
    source->manager.bytes_in_buffer = n;
    source->next += n;
    source->left -= n;
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    auto* source = reinterpret_cast<Source*>(info->src);
    auto n = static_cast<std::size_t>(count);
    while (n > source->manager.bytes_in_buffer) {
        n -= source->manager.bytes_in_buffer;
        if (source->left == 0) { // nothing left to skip into
            source->manager.bytes_in_buffer = 0;
            return;
        }
        fillInputBuffer(info);
    }
    source->manager.next_input_byte += n;
    source->manager.bytes_in_buffer -= n;
}

// libjpeg's progress hook, with the most scans the file may hold.
struct ScanWatch {
    jpeg_progress_mgr manager;
    int limit;
};

struct Session {
    jpeg_decompress_struct info;
    ErrorManager errors;
    Source source;
    ScanWatch scans;
};

// Bytes of libjpeg's whole-image coefficient buffers: one 64-coefficient block of
// JCOEFs per 8 x 8 block of each component, rounded up to whole MCUs as libjpeg does.
// Only files with several scans have them; others are decoded one MCU row at a time.
std::optional<std::size_t> coefficientBytes(const jpeg_decompress_struct& info) {
    const bool multiScan = info.progressive_mode || info.comps_in_scan < info.num_components;
    if (!multiScan) return 0;
    std::size_t total = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto roundUp = [](std::int64_t n, std::int64_t m) { return m > 0 ? (n + m - 1) / m * m : n; };
        const auto blocks = checkedSize(roundUp(component.width_in_blocks, component.h_samp_factor),
                                        roundUp(component.height_in_blocks, component.v_samp_factor),
                                        static_cast<std::int64_t>(DCTSIZE2 * sizeof(JCOEF)));
        if (!blocks || *blocks > maxDecodedBytes - total) return std::nullopt;
        total += *blocks;
    }
    return total;
}

// Whether the output rows and libjpeg's whole-image buffers together fit the limit.
bool declaredSizeFits(const jpeg_decompress_struct& info) {
    const auto rows = checkedSize(info.image_width, info.image_height, 3);
    const auto coefficients = coefficientBytes(info);
    return rows && coefficients && *coefficients <= maxDecodedBytes - *rows;
}

// Each scan of a multi-scan file is one pass over every coefficient block, even when
// the scan holds no data at all; a few KB of empty scans over a large picture would
// cost seconds. Allow as many scans as fit in a budget of block visits that grows with
// the decode limit (64 Mi visits, well under a second, for 256 MiB), and never fewer
// than a real encoder writes.
constexpr std::uint64_t blockVisitBudget = maxDecodedBytes / 4;
constexpr int fewestScansAllowed = 64;

int scanLimitFor(const jpeg_decompress_struct& info) {
    std::uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += std::uint64_t{info.comp_info[c].width_in_blocks} * info.comp_info[c].height_in_blocks;
    const std::uint64_t byBudget = blocks == 0 ? blockVisitBudget : blockVisitBudget / blocks;
    return static_cast<int>(std::clamp<std::uint64_t>(byBudget, fewestScansAllowed, 100000));
}

// Called by libjpeg while it absorbs the input; a file with too many scans fails.
void watchScans(j_common_ptr common) {
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > reinterpret_cast<const ScanWatch*>(info->progress)->limit) fatalError(common);
}

// Four components (CMYK, or YCCK which comes out as CMYK) into RGB. They are read into
// a scratch row from libjpeg's own pool, freed with the decompressor.
void cmykRowToRgb(const JSAMPLE* cmyk, std::uint8_t* rgb, std::size_t width) {
    for (std::size_t x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = cmyk[3];
        rgb[0] = static_cast<std::uint8_t>(cmyk[0] * k / 255);
        rgb[1] = static_cast<std::uint8_t>(cmyk[1] * k / 255);
        rgb[2] = static_cast<std::uint8_t>(cmyk[2] * k / 255);
    }
}

// RGB rows straight into the output, as many per call as libjpeg makes at once
// (rec_outbuf_height; 2 for 4:2:0 pictures, whose rows are upsampled in pairs, so no
// row goes through libjpeg's spare row and a copy).
void readRgbRows(jpeg_decompress_struct& info, std::uint8_t* out) {
    constexpr int mostRowsPerCall = 4;
    const std::size_t stride = std::size_t{info.output_width} * 3;
    const auto perCall = static_cast<JDIMENSION>(std::clamp(info.rec_outbuf_height, 1, mostRowsPerCall));
    JSAMPROW rows[mostRowsPerCall];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min(perCall, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) rows[i] = out + (first + i) * stride;
        if (jpeg_read_scanlines(&info, rows, count) == 0) break;
    }
}

// Everything between setjmp and the end lives in `session` or `out`, both owned by
// the caller, so nothing here needs unwinding when libjpeg jumps back.
bool runDecoder(Session& session, ByteView bytes, PixelBytes& out, int& width, int& height) {
    jpeg_decompress_struct& info = session.info;
    info.err = jpeg_std_error(&session.errors.standard);
    session.errors.standard.error_exit = fatalError;
    session.errors.standard.output_message = silentMessage;
    if (setjmp(session.errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    session.source.manager.init_source = initSource;
    session.source.manager.fill_input_buffer = fillInputBuffer;
    session.source.manager.skip_input_data = skipInputData;
    session.source.manager.resync_to_restart = jpeg_resync_to_restart;
    session.source.manager.term_source = termSource;
    session.source.manager.bytes_in_buffer = 0;
    session.source.manager.next_input_byte = nullptr;
    session.source.next = bytes.data();
    session.source.left = bytes.size();
    info.src = &session.source.manager;

    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !declaredSizeFits(info)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (info.jpeg_color_space == JCS_GRAYSCALE) info.out_color_space = JCS_RGB;
    info.mem->max_memory_to_use = static_cast<long>(maxDecodedBytes);
    session.scans.limit = scanLimitFor(info);
    session.scans.manager.progress_monitor = watchScans;
    info.progress = &session.scans.manager;
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    const auto size = checkedSize(info.output_width, info.output_height, 3);
    if (!size || (components != 3 && components != 4)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    try {
        out.resize(*size);
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&info);
        return false;
    }

    if (components == 3) {
        readRgbRows(info, out.data());
    } else {
        const std::size_t w = info.output_width;
        JSAMPARRAY scratch = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                       info.output_width * 4, 1);
        while (info.output_scanline < info.output_height) {
            std::uint8_t* row = out.data() + info.output_scanline * w * 3;
            if (jpeg_read_scanlines(&info, scratch, 1) != 1) break;
            cmykRowToRgb(scratch[0], row, w);
        }
    }
    // libjpeg stops early only for a source that suspends, which this one never does;
    // were it to, the rows not written would be shown, so the picture fails instead.
    if (info.output_scanline < info.output_height) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

std::optional<DecodedPicture> decodeJpeg(ByteView bytes) {
    std::optional<DecodedPicture> result(std::in_place); // made in place: no move of the picture
    DecodedPicture& picture = *result;
    picture.format = PictureFormat::Jpeg;
    picture.form = PixelForm::Rgb24;
    Session session{};
    if (!runDecoder(session, bytes, picture.pixels, picture.width, picture.height)) result.reset();
    return result; // the one object returned on every path, so it is not moved
}
