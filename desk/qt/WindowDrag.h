#pragma once
// WindowDrag: moves a top-level window while the left mouse button is held down on one
// of its parts. The window system does the move where it offers one; where it refuses
// (no window manager), the window follows the pointer here.
#include <QPoint>

class QEvent;
class QWidget;

class WindowDrag {
public:
    explicit WindowDrag(QWidget& draggedWindow) : window(draggedWindow) {}

    // Takes a mouse event aimed at a part the window can be dragged by. Returns true
    // when the event was used for dragging.
    bool handleMouse(QEvent* event);

private:
    QWidget& window;
    bool following = false;
    QPoint pressedAt;
    QPoint windowStart;
};
