/*
 * Drags a window with the mouse, handing the move to the window system whenever it accepts one.
 */
#include "desk/qt/WindowDrag.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

bool WindowDrag::handleMouse(QEvent* event) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (mouse->button() != Qt::LeftButton) return false;
        QWindow* handle = window.windowHandle();
        if (handle && handle->startSystemMove()) return true;
        // This is reached only when the window system declined the move. The window then keeps its
        // offset to the pointer: pressed at (100,100) with the window at (10,20), a pointer at
        // (130,90) moves the window to (40,10).
        following = true;
        pressedAt = mouse->globalPosition().toPoint();
        windowStart = window.pos();
        return true;
    }
    case QEvent::MouseMove:
        if (!following) return false;
        window.move(windowStart + (mouse->globalPosition().toPoint() - pressedAt));
        return true;
    case QEvent::MouseButtonRelease:
        if (!following || mouse->button() != Qt::LeftButton) return false;
        following = false;
        return true;
    default:
        return false;
    }
}
