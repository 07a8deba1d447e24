#pragma once
// The settings a picture box is built with: its frame, how it places a picture,
// what fills it behind the picture, and whether GIF animations play.
#include <cstdint>

enum class BorderStyle {
    NoFrame = 0,
    Sunken = 1,
    Raised = 2,
    ThinSunken = 3,
    Framed = 4,
    SingleLine = 5,  // a one-pixel line
};

enum class DisplayMode {
    Normal = 0,   // natural size at the top-left corner
    Stretch = 1,  // stretched over the whole client area
    Fit = 2,      // centred; scaled down, keeping proportions, when too large
};

// Out-of-range values are taken as the nearest end of the range.
constexpr BorderStyle clampBorderStyle(int value) {
    if (value < 0) return BorderStyle::NoFrame;
    if (value > 5) return BorderStyle::SingleLine;
    return static_cast<BorderStyle>(value);
}

constexpr DisplayMode clampDisplayMode(int value) {
    if (value < 0) return DisplayMode::Normal;
    if (value > 2) return DisplayMode::Fit;
    return static_cast<DisplayMode>(value);
}

struct BoxSettings {
    BorderStyle borderStyle = BorderStyle::SingleLine;
    std::uint32_t backgroundColour = 0x00FFFFFF;  // 0x00BBGGRR
    DisplayMode displayMode = DisplayMode::Fit;
    bool animateGif = true;
};
