/*
 * Draws a label's code page 936 caption as one UTF-16 line over a white fill and lets presses fall
 * through to the window beneath. setText stores the new bytes and, once the window exists,
 * repaints it at once.
 */
#include "desk/win32/TextLabel.h"

#include "desk/win32/GdiHandles.h"
#include "desk/win32/Cp936.h"

TextLabel::TextLabel(std::string_view text, COLORREF textColour)
    : caption(text), colour(textColour) {}

void TextLabel::setText(std::string_view text) {
    caption = text;
    if (!window) return;
    // No erase is asked for, since paint fills the whole client area itself.
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}

LRESULT TextLabel::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return 1; // the paint fills everything
    // HTTRANSPARENT sends mouse presses to the window underneath.
    case WM_NCHITTEST: return HTTRANSPARENT;
    default: return DrawnControl::handleMessage(message, wParam, lParam);
    }
}

void TextLabel::paint() {
    PaintScope scope(window);
    const HDC dc = scope.deviceContext();
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const std::wstring shown = wideFromCp936(caption);
    // An empty result still leaves the label painted white.
    if (shown.empty()) return;
    SelectScope selected(dc, font());
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &client,
              DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX);
}
