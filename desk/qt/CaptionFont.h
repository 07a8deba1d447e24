#pragma once
// The window's one font: the application's font at the largest pixel size (12 at most)
// at which every caption's ink fits its control, so that no label loses a glyph.
#include <QFont>
#include <QSize>
#include <QString>

#include <string_view>
#include <vector>

struct Caption {
    QString text;
    QSize room;           // the control's size
    bool centred = false; // drawn centred (else from the left edge)
};

// Whether the caption's ink, drawn in the font, stays inside its room.
bool captionFits(const QFont& font, const Caption& caption);

// The base font at the largest pixel size from min(its own, 12) down to 9 at which every
// caption fits; 9 pixels when none does.
QFont fittingFont(QFont base, const std::vector<Caption>& captions);

// The widest lines the clock can show: the prefix and a date and time whose numbers
// have the most digits, each line written with one digit throughout.
std::vector<QString> widestClockLines(std::string_view prefix);
