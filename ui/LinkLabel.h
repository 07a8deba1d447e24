#pragma once
// LinkLabel: the maker's link at the foot of the window. For now it draws its text in
// the link colour on white and keeps mouse presses to itself (the window is not dragged
// by it).
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>

class LinkLabel : public QWidget {
public:
    LinkLabel(QWidget* parent, std::string_view text);

    std::string text() const;
    static QColor normalColour() { return {0, 0, 255}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString shownText;
};
