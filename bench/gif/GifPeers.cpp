/*
 * Wraps the two peer decoders for the GIF benchmark. giflib reads from memory through a callback
 * whose cursor is a Reading kept on the caller's stack, and DGifSlurp decodes every image before
 * their areas are summed. stb_image composites every frame into one RGBA block, which is freed at
 * once, since only its dimensions matter here.
 */
#include "GifPeers.h"

#include <gif_lib.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <cstring>

namespace {

struct Reading {
    ByteView bytes;
    std::size_t at = 0;
};

// The callback copies at most what remains after at. It returns fewer bytes at the end and 0 once
// at reaches the size, so at never passes the end.
int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* reading = static_cast<Reading*>(gif->UserData);
    const std::size_t n =
        std::min(static_cast<std::size_t>(length), reading->bytes.size() - reading->at);
    std::memcpy(out, reading->bytes.data() + reading->at, n);
    reading->at += n;
    return static_cast<int>(n);
}

} // namespace

std::size_t decodeWithGiflib(ByteView bytes) {
    Reading reading{bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&reading, readFromMemory, &error);
    if (gif == nullptr)
        return 0;
    std::size_t pixels = 0;
    // When DGifSlurp fails the result is 0 pixels, but the handle is still closed below.
    if (DGifSlurp(gif) == GIF_OK)
        for (int i = 0; i < gif->ImageCount; ++i)
            pixels += static_cast<std::size_t>(gif->SavedImages[i].ImageDesc.Width) *
                      static_cast<std::size_t>(gif->SavedImages[i].ImageDesc.Height);
    DGifCloseFile(gif, &error);
    return pixels;
}

std::size_t decodeWithStb(ByteView bytes) {
    int* delays = nullptr;
    int width = 0, height = 0, frames = 0, channels = 0;
    // The frames come back stacked in one block of width x height x frames RGBA pixels, which
    // gives the count returned below.
    stbi_uc* pixels = stbi_load_gif_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                &delays, &width, &height, &frames, &channels, 4);
    if (pixels == nullptr)
        return 0;
    stbi_image_free(pixels);
    std::free(delays);  // stb_image allocates with malloc
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
           static_cast<std::size_t>(frames);
}
