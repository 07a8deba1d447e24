#include "desk/qt/LinkLabel.h"

#include "desk/qt/Cp936.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

LinkLabel::LinkLabel(QWidget* parent, std::string_view text, LinkSettings settings)
    : QWidget(parent), caption(fromCp936(text)), link(std::move(settings)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // Moves without a button held are what start the hover.
    setMouseTracking(true);
}

std::string LinkLabel::text() const {
    return toCp936(caption);
}

bool LinkLabel::openLink(int showCommand) {
    return shell != nullptr && ::openLink(link, *shell, showCommand);
}

QColor LinkLabel::textColour() const {
    if (hovering)
        return hoverColour();
    return visited ? visitedColour() : normalColour();
}

// An empty caption shows the address itself (an e-mail address without "mailto:").
QString LinkLabel::shownText() const {
    if (!caption.isEmpty())
        return caption;
    return fromCp936(link.kind == LinkKind::EMail ? link.emailAddress : link.webAddress);
}

void LinkLabel::paintEvent(QPaintEvent* event) {
    if (event->rect().isEmpty())
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    painter.setPen(textColour());
    // One line, centred, not cut at the control's edges; "&" is drawn as it is.
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, shownText());
}

void LinkLabel::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!hovering) {
        hovering = true;
        update();
        if (isVisible())
            grabMouse();
        return;
    }
    if (!rect().contains(event->position().toPoint())) {
        hovering = false;
        releaseMouse();
        update();
    } else if (mouseGrabber() != this && isVisible()) {
        grabMouse();
    }
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    visited = openLink(shell::showNormal);
    update();
}

// The press has done all there is to do: the release stays here, away from the window.
void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

// The second press of a double click arrives as this event only: it opens nothing.
void LinkLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
