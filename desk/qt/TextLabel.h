#pragma once
// TextLabel: a label drawn by the program: white background over the whole label, then
// one line of text, left-aligned, centred vertically and cut at the label's edges.
#include <QColor>
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>

class TextLabel : public QWidget {
public:
    TextLabel(QWidget* parent, std::string_view text, QColor textColour);

    // Replaces the text (code page 936 bytes) and repaints the label at once.
    void setText(std::string_view text);
    std::string text() const;
    QColor textColour() const { return colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString shownText;
    QColor colour;
};
