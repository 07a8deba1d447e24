#pragma once
// The picture formats a picture box tells apart by its first bytes (six; eight for PNG).

enum class PictureFormat {
    Unrecognised = 0,
    Jpeg = 1,
    Bmp = 2,
    Icon = 3,
    Cursor = 4,
    Gif = 5,
    Pcx8 = 6,
    PcxMono = 7,
    Png = 8,
};
