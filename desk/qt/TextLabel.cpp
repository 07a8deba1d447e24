/*
 * A plain widget that paints one line of code page 936 text over white.
 */
#include "desk/qt/TextLabel.h"

#include "desk/qt/Cp936.h"

#include <QPainter>

TextLabel::TextLabel(QWidget* parent, std::string_view text, QColor textColour)
    : QWidget(parent), shownText(fromCp936(text)), colour(textColour) {
    // The paint event fills the whole label white, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TextLabel::setText(std::string_view text) {
    shownText = fromCp936(text);
    repaint();
}

std::string TextLabel::text() const { return toCp936(shownText); }

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (shownText.isEmpty()) return;
    painter.setClipRect(rect());
    painter.setPen(colour);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText);
}
