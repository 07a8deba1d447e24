/*
 * Decodes the code page 936 text once into a QString, paints it left-aligned in the link colour
 * over white, and swallows mouse presses.
 */
#include "ui/LinkLabel.h"

#include "platform/Cp936.h"

#include <QMouseEvent>
#include <QPainter>

LinkLabel::LinkLabel(QWidget* parent, std::string_view text)
    : QWidget(parent), shownText(fromCp936(text)) {
    // The paint fills the whole rectangle white, so Qt skips erasing it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

std::string LinkLabel::text() const { return toCp936(shownText); }

void LinkLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(normalColour());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText);
}

void LinkLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }
