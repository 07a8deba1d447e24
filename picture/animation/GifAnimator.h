#pragma once
// GifAnimator: plays a GIF's images onto a canvas of its logical screen size, one step
// at a time, with no threads and no clock (the GifPlayer's worker drives it; tests and
// the fuzz target drive it directly).
#include "bytes/ByteBlock.h"
#include "picture/decode/DecodedPicture.h"
#include "picture/decode/GifStream.h"

#include <chrono>
#include <memory>
#include <vector>

class GifAnimator {
public:
    // Nothing when the bytes have no readable logical screen, or its canvas (four
    // bytes a pixel) and one screen-sized image (one byte a pixel) would together pass
    // the decoded-picture limit.
    static std::unique_ptr<GifAnimator> open(ByteBlock bytes);

    GifAnimator(const GifAnimator&) = delete;
    GifAnimator& operator=(const GifAnimator&) = delete;

    // Reads on to the next image, starting again at the first block after the global
    // colour table at the end of the stream (the canvas is not cleared). False when no
    // further image can be shown: the stream cannot be read on, or a whole pass from
    // the first block held no image. Touches nothing the canvas holds.
    bool readNext();

    // Draws the image readNext read onto the canvas: first copies back the part the
    // previous image covered if its disposal method was 2 or 3, then saves the part
    // this image covers if its disposal method is 2 or 3, then draws it at its offset,
    // leaving out the pixels whose colour is the transparent index's colour when its
    // transparency flag is set (the pixels of that index alone when it lies beyond the
    // colour table).
    void drawImage();

    // How long the image drawn last stays: its delay, or 50 ms when that is 0.
    std::chrono::milliseconds delay() const;

    // Opaque 0xFFRRGGBB pixels of the logical screen's size (PixelForm::Icon);
    // white before the first image.
    const DecodedPicture& canvas() const { return canvasPicture; }

private:
    GifAnimator(ByteBlock bytes, const GifScreen& screen);

    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Area coveredArea() const;
    void saveArea(Area area);
    void restoreSaved();
    void drawRows(Area area);

    ByteBlock bytes;
    GifScreen screen;
    GifStream stream;
    GifImage image;
    int imagesThisPass = 0;
    DecodedPicture canvasPicture;
    Area savedArea;
    std::vector<std::uint32_t> saved; // the canvas under savedArea before the image
    bool restorePending = false;
};
