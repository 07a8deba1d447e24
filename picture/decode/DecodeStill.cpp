/*
 * Chooses a decoder from the format it is told, without looking at the bytes, so a wrong format
 * simply yields that decoder's failure; Gif and Unrecognised give nothing.
 */
#include "picture/decode/DecodeStill.h"

#include "picture/decode/DecodeBmp.h"
#include "picture/decode/DecodeIcon.h"
#include "picture/decode/DecodeJpeg.h"
#include "picture/decode/DecodePcx.h"
#include "picture/decode/DecodePng.h"

std::optional<DecodedPicture> decodeStillPicture(PictureFormat format, ByteView bytes) {
    switch (format) {
    case PictureFormat::Jpeg: return decodeJpeg(bytes);
    case PictureFormat::Bmp: return decodeBmp(bytes);
    case PictureFormat::Icon:
    case PictureFormat::Cursor: return decodeIconOrCursor(bytes, format);
    // decodePcx reads the bit depth from the header and only records this format in the result.
    case PictureFormat::Pcx8:
    case PictureFormat::PcxMono: return decodePcx(bytes, format);
    case PictureFormat::Png: return decodePng(bytes);
    case PictureFormat::Gif:
    case PictureFormat::Unrecognised: break;
    }
    return std::nullopt;
}
