#pragma once
// TextLabel: a label drawn by the program: white over the whole label, then one line of
// text, left-aligned, centred vertically and cut at the label's edges. A press on it
// goes to the window beneath (which drags the window).
#include "desk/win32/DrawnControl.h"

#include <string>
#include <string_view>

class TextLabel : public DrawnControl {
public:
    TextLabel(std::string_view text, COLORREF textColour);

    // Replaces the text (code page 936 bytes) and repaints the label at once.
    void setText(std::string_view text);
    std::string text() const { return caption; }
    COLORREF textColour() const { return colour; }

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void paint();

    std::string caption;
    COLORREF colour;
};
