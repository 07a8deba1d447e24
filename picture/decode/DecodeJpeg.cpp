#include "picture/decode/DecodeJpeg.h"

#include "bytes/CheckedSize.h"

#include <cstdio>
#include <csetjmp>
#include <new>
#include <jpeglib.h>

// JPEG, through libjpeg's decompressor with its default parameters: colour pictures
// come out as RGB, grayscale ones as one component that is copied into all three.
// CMYK and YCCK pictures come out as four components; they are turned into RGB as
// Adobe writes them (inverted CMYK: red = C * K / 255 and so on), which is what
// nearly every such file needs.
//
// A fatal libjpeg error longjmps back to runDecoder, which destroys the decompressor
// and fails. Only libjpeg's frames and the source callbacks below are jumped over,
// and nothing in them has a destructor; the output buffer belongs to decodeJpeg's
// frame, which the jump never leaves.

namespace {

constexpr std::size_t pieceSize = 4096;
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

// Hands out the next piece of at most 4096 bytes; when the bytes have run out,
// an end-of-image marker, so a cut-off picture is completed from what arrived.
boolean fillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<Source*>(info->src);
    if (source->left == 0) {
        source->manager.next_input_byte = endOfImage;
        source->manager.bytes_in_buffer = sizeof endOfImage;
        return TRUE;
    }
    const std::size_t n = source->left < pieceSize ? source->left : pieceSize;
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

struct Session {
    jpeg_decompress_struct info;
    ErrorManager errors;
    Source source;
    bool complete; // every scanline is in the output
};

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

// Grayscale is read into the last third of the output row and spread forwards:
// pixel x is read (at 2w + x) before anything is written at or past it.
void spreadGrayRow(std::uint8_t* row, std::size_t width) {
    const std::uint8_t* gray = row + 2 * width;
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t v = gray[x];
        row[3 * x] = v;
        row[3 * x + 1] = v;
        row[3 * x + 2] = v;
    }
}

// Everything between setjmp and the end lives in `session` or `out`, both owned by
// the caller, so nothing here needs unwinding when libjpeg jumps back.
bool runDecoder(Session& session, ByteView bytes, ByteBlock& out, int& width, int& height) {
    jpeg_decompress_struct& info = session.info;
    info.err = jpeg_std_error(&session.errors.standard);
    session.errors.standard.error_exit = fatalError;
    session.errors.standard.output_message = silentMessage;
    if (setjmp(session.errors.jump)) {
        jpeg_destroy_decompress(&info);
        // A fault in what follows the last scanline leaves a whole picture: keep it.
        return session.complete;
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

    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    const int components = info.output_components;
    const auto size = checkedSize(info.output_width, info.output_height, 3);
    if (!size || (components != 1 && components != 3 && components != 4)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    try {
        out.resize(*size);
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&info);
        return false;
    }

    const std::size_t w = info.output_width;
    JSAMPARRAY scratch = components == 4
        ? (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                    info.output_width * 4, 1)
        : nullptr;
    while (info.output_scanline < info.output_height) {
        std::uint8_t* row = out.data() + info.output_scanline * w * 3;
        JSAMPROW target = components == 3 ? row : components == 1 ? row + 2 * w : scratch[0];
        if (jpeg_read_scanlines(&info, &target, 1) != 1) break;
        if (components == 1) spreadGrayRow(row, w);
        else if (components == 4) cmykRowToRgb(scratch[0], row, w);
    }
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    session.complete = true;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

std::optional<DecodedPicture> decodeJpeg(ByteView bytes) {
    DecodedPicture picture;
    picture.format = PictureFormat::Jpeg;
    picture.form = PixelForm::Rgb24;
    Session session{};
    if (!runDecoder(session, bytes, picture.pixels, picture.width, picture.height)) return std::nullopt;
    return picture;
}
