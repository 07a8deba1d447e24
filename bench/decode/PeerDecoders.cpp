/*
 * Wraps each peer library's decoder so that it takes a byte view and returns the width, with 0 on
 * failure. The libjpeg path replaces the default error exit with a longjmp back to
 * decodeWithLibjpeg, which then destroys the decompressor.
 */
#include "PeerDecoders.h"

#include <QImage>
#include <SDL2/SDL_image.h>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <stb/stb_image.h>
#include <vector>

int decodeWithQt(ByteView bytes, const char* format, bool rgb24) {
    // A failed load gives a null QImage, whose width is 0.
    QImage image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), format);
    if (rgb24) image = image.convertToFormat(QImage::Format_RGB888);
    return image.width();
}

int decodePcxWithSdl(ByteView bytes) {
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = IMG_LoadPCX_RW(source);
    // The source is closed before the null check, so it is released whether or not the load
    // succeeded.
    SDL_RWclose(source);
    if (!surface) return 0;
    const int width = surface->w;
    SDL_FreeSurface(surface);
    return width;
}

int decodeWithStb(ByteView bytes) {
    int w = 0, h = 0, channels = 0;
    // The final 3 asks for three channels whatever the file holds; channels receives the file's
    // own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h,
                                            &channels, 3);
    if (!pixels) return 0;
    stbi_image_free(pixels);
    return w;
}

namespace {

// manager is the first member, so the err pointer, which points at manager, can be cast back to
// the whole struct in jumpBack.
struct JumpingError {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

// libjpeg's error exit must not return; this jumps back to the setjmp in decodeWithLibjpeg.
void jumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<JumpingError*>(info->err)->back, 1); }

// The plain way: memory source, default parameters, one scanline at a time into one
// buffer. The buffer is sized before setjmp so nothing with a destructor is skipped.
int readJpeg(jpeg_decompress_struct& info, ByteView bytes, std::vector<unsigned char>& buffer) {
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // A bad header returns 0 without jumping; the caller still destroys the decompressor.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return 0;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const std::size_t stride = std::size_t(info.output_width) * 3;
    buffer.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        // Each call writes one row at the offset of the current scanline.
        JSAMPROW row = buffer.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return static_cast<int>(info.output_width);
}

}  // namespace

int decodeWithLibjpeg(ByteView bytes) {
    std::vector<unsigned char> buffer;
    jpeg_decompress_struct info{};
    JumpingError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpBack;
    // setjmp returns nonzero only when jumpBack fires. The decompressor is then destroyed to free
    // libjpeg's memory.
    if (setjmp(error.back)) {
        jpeg_destroy_decompress(&info);
        return 0;
    }
    jpeg_create_decompress(&info);
    const int width = readJpeg(info, bytes, buffer);
    jpeg_destroy_decompress(&info);
    return width;
}
