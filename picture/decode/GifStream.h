#pragma once
// Reading a GIF (GIF87a or GIF89a): the logical screen, then block after block up to
// each image, whose pixels are decoded on the way.
#include "bytes/ByteBlock.h"
#include "picture/decode/PixelBytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A colour table as 0x00RRGGBB values; entries the file does not give are black.
struct GifColours {
    std::array<std::uint32_t, 256> rgb{};
    int count = 0; // entries given (the file's, or all 256 of the grey ramp); 0: no table
};

struct GifScreen {
    int width = 0; // the picture's size for placement
    int height = 0;
    int backgroundIndex = 0;
    GifColours global;
    std::size_t firstBlock = 0; // just after the global colour table
};

// The logical screen and global colour table, or nothing when the bytes are too short
// for them or the screen has no pixels.
std::optional<GifScreen> readGifScreen(ByteView bytes);

// The values of the last graphic control extension read.
struct GifControl {
    int disposal = 0; // 2: restore the background, 3: restore the previous; both restore
    bool transparent = false;
    std::uint8_t transparentIndex = 0;
    int delay = 0; // hundredths of a second
};

struct GifImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    GifControl control; // the values in force for this image
    GifColours colours; // the local table, else the global one, else a grey ramp

    // The decoded pixels in the order the file gives the rows (see rowAt), possibly
    // fewer than the image has: data that ends early leaves the rest undecoded, and
    // rows that can never show (below the logical screen) are not kept. The bytes past
    // `decoded` are not cleared (they may hold an earlier image's): read only the first
    // `decoded`, as rowAt tells.
    PixelBytes pixels; // rows of `width` bytes, plus slack
    std::size_t decoded = 0;          // pixels decoded

    // The first pixel of display row y (top row 0) and how many of its pixels were
    // decoded (0 for none).
    const std::uint8_t* rowAt(int y, int& decodedInRow) const;
};

class GifStream {
public:
    // What next() read up to. Image and CutImage give an image; the three after them
    // end the stream where it can be read again from the start; Broken cannot be read on.
    enum class Result {
        Image,            // an image, its data whole (though it may decode fewer pixels
                          // than the image has: see GifImage::decoded)
        CutImage,         // an image whose data the bytes end inside, decoded as far as
                          // it goes: nothing follows, every later call gives Broken
        Trailer,          // the trailer (0x3B), or a 0 byte where a block would start
        NoTrailer,        // the bytes end between blocks: a stream written without its trailer
        UnknownExtension, // an extension label we do not know: nothing after it is read
        Broken,           // the bytes end inside a block (or ended inside an image's data
                          // before), or a block introducer we do not know
    };

    static bool gaveImage(Result result) {
        return result == Result::Image || result == Result::CutImage;
    }

    GifStream(ByteView bytes, const GifScreen& screen);

    // Reads blocks up to and including the next image, into `image` (whose buffers are
    // reused from call to call). The disposal method is cleared after each image; the
    // other control values stay until the next graphic control extension.
    Result next(GifImage& image);

    // Back to the first block after the global colour table. The control values read
    // last stay in force, as they would for any image that follows.
    void restart();

    std::size_t position() const { return at; }

private:
    bool skipSubBlocks();
    bool readControl();
    Result readImage(GifImage& image);
    bool joinSubBlocks();

    ByteView bytes;
    GifScreen screen;
    std::size_t at;
    GifControl control;
    bool cutInsideImage = false;      // CutImage was given: every later call gives Broken
    std::vector<std::uint8_t> joined; // the current image's LZW codes, plus slack
};
