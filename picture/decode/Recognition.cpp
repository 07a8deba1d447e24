#include "picture/decode/Recognition.h"

#include "bytes/LittleEndian.h"
#include "picture/decode/PngImage.h"

// Bytes 0..5 decide (0..7 for PNG):
//   BMP  "BM"                       JPEG  FF D8
//   ICO  words 0, 1, count > 0      CUR   words 0, 2, count > 0
//   GIF  "GIF8" then '7' or '9' then 'a'
//   PCX  0A, version <= 5, encoding 1, 8 bits (Pcx8); 0A 03 01 01 (PcxMono)
//   PNG  its whole eight-byte signature, 89 'PNG' 0D 0A 1A 0A (no other format begins with 89)
PictureFormat recognizePictureFormat(ByteView bytes) {
    if (bytes.size() < 6) return PictureFormat::Unrecognised;
    const std::uint8_t* b = bytes.data();
    if (b[0] == 0x42 && b[1] == 0x4D) return PictureFormat::Bmp;
    if (b[0] == 0xFF && b[1] == 0xD8) return PictureFormat::Jpeg;
    const std::uint16_t reserved = readU16(b), type = readU16(b + 2), count = readU16(b + 4);
    if (reserved == 0 && type == 1 && count > 0) return PictureFormat::Icon;
    if (reserved == 0 && type == 2 && count > 0) return PictureFormat::Cursor;
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8' && (b[4] == '7' || b[4] == '9') &&
        b[5] == 'a')
        return PictureFormat::Gif;
    if (b[0] == 0x0A && b[1] <= 5 && b[2] == 1 && b[3] == 8) return PictureFormat::Pcx8;
    if (b[0] == 0x0A && b[1] == 3 && b[2] == 1 && b[3] == 1) return PictureFormat::PcxMono;
    if (isPngImage(bytes)) return PictureFormat::Png;
    return PictureFormat::Unrecognised;
}
