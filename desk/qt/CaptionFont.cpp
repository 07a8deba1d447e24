/*
 * Picks the window's font by trying pixel sizes from the largest down and measuring every
 * caption's ink with QFontMetrics at each size. widestClockLines supplies the clock's captions, so
 * the chosen size also holds the widest date and time the clock can show.
 */
#include "desk/qt/CaptionFont.h"

#include "desk/qt/Cp936.h"
#include "ui/FormatDateTime.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

namespace {
constexpr int largestPixelSize = 12;
constexpr int smallestPixelSize = 9;
} // namespace

bool captionFits(const QFont& font, const Caption& caption) {
    const QFontMetrics metrics(font);
    if (metrics.height() > caption.room.height())
        return false;
    const QRect ink = metrics.boundingRect(caption.text);
    if (caption.centred)
        return ink.width() <= caption.room.width();
    // A left-aligned caption fails when its ink starts left of the origin (a negative bearing) or
    // when its last pixel column reaches the room's width. The right edge is inclusive, so right
    // == width is one column too far.
    return ink.left() >= 0 && ink.right() < caption.room.width();
}

QFont fittingFont(QFont base, const std::vector<Caption>& captions) {
    const int start = std::min(QFontInfo(base).pixelSize(), largestPixelSize);
    // The loop stops above 9, so size 9 itself is never measured; it is returned unchecked when no
    // larger size fits. Example: a 16-pixel base tries 12, 11 and 10.
    for (int size = start; size > smallestPixelSize; --size) {
        base.setPixelSize(size);
        if (std::all_of(captions.begin(), captions.end(),
                        [&base](const Caption& caption) { return captionFits(base, caption); }))
            return base;
    }
    base.setPixelSize(smallestPixelSize);
    return base;
}

std::vector<QString> widestClockLines(std::string_view prefix) {
    std::vector<QString> lines;
    for (int digit = 1; digit <= 9; ++digit) {
        // Digit 3 gives 33 for the month, day, hour, minute and second and 3333 for the year, so
        // every number has its most digits, all in one glyph.
        const int two = digit * 11;
        const DateTime time{.year = digit * 1111,
                            .month = two,
                            .day = two,
                            .hour = two,
                            .minute = two,
                            .second = two};
        lines.push_back(fromCp936(std::string(prefix) + formatDateTime(time)));
    }
    // 0 cannot fill a number (no leading zeros): the widest it can take is 10 and 20.
    lines.push_back(fromCp936(
        std::string(prefix) +
        formatDateTime(
            {.year = 2000, .month = 10, .day = 20, .hour = 20, .minute = 10, .second = 10})));
    return lines;
}
