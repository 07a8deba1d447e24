#pragma once
// LinkLabel: the maker's link at the foot of the window. It draws its text centred on
// white, blue at first, dark blue while the mouse is over it (holding the mouse capture
// so that it hears when the pointer leaves) and maroon after a press that opened its
// address. A left press, not the release, opens the address; double clicks, the right
// button and the keyboard do nothing more. The pointer over it is a pointing hand.
#include "platform/Shell.h"
#include "ui/OpenLink.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>

class LinkLabel : public QWidget {
public:
    LinkLabel(QWidget* parent, std::string_view text, LinkSettings settings = {});

    std::string text() const;
    const LinkSettings& settings() const { return link; }

    // The shell that opens the address. Without one (the default) nothing is opened.
    void setShell(shell::Shell* opener) { shell = opener; }

    // Opens the address; true when a program was started for it. Leaves visited alone.
    bool openLink(int showCommand);

    bool isHovering() const { return hovering; }
    bool isVisited() const { return visited; }
    // The colour the text is drawn in now.
    QColor textColour() const;

    static QColor normalColour() { return {0, 0, 255}; }
    static QColor hoverColour() { return {10, 36, 106}; }
    static QColor visitedColour() { return {128, 0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString shownText() const;

    QString caption;
    LinkSettings link;
    shell::Shell* shell = nullptr;
    bool hovering = false;
    bool visited = false;
};
