/*
 * Sends each still format to its decoder, icons and cursors sharing one and both PCX forms
 * another; Gif and Unrecognised give no picture here, since the box loads GIF bytes through its
 * GIF loader instead.
 */
#include "picture/DecodeStill.h"

#include "picture/DecodeBmp.h"
#include "picture/DecodeIcon.h"
#include "picture/DecodeJpeg.h"
#include "picture/DecodePcx.h"

std::optional<DecodedPicture> decodeStillPicture(PictureFormat format, ByteView bytes) {
    switch (format) {
    case PictureFormat::Jpeg: return decodeJpeg(bytes);
    case PictureFormat::Bmp: return decodeBmp(bytes);
    case PictureFormat::Icon:
    case PictureFormat::Cursor: return decodeIconOrCursor(bytes, format);
    case PictureFormat::Pcx8:
    case PictureFormat::PcxMono: return decodePcx(bytes, format);
    case PictureFormat::Gif:
    case PictureFormat::Unrecognised: break;
    }
    return std::nullopt;
}
