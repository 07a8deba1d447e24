#pragma once
// Where a picture of a given natural size is drawn inside a box's client area.
#include "picture/decode/BoxSettings.h"

struct PlacedRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PlacedRect&, const PlacedRect&) = default;
};

// Rectangle, relative to the client area's top-left corner, that a picture of
// width x height pixels covers in a client area of clientWidth x clientHeight.
// The rectangle may reach past the client area (Normal with a large picture);
// the painter clips it. Non-positive sizes give an empty rectangle at (0, 0).
PlacedRect placePicture(DisplayMode mode, int width, int height, int clientWidth,
                        int clientHeight);
