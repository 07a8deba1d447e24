/*
 * Draws a caption, or the address of its link, centred on white, and opens the link through the
 * shell on a left press. The text colour is chosen with hovering first, then visited, then normal.
 * Mouse capture tells the control when the pointer leaves, so the hover colour can go.
 */
#include "desk/win32/LinkLabel.h"

#include "desk/win32/GdiHandles.h"
#include "desk/win32/Cp936.h"

#include <windowsx.h>

LinkLabel::LinkLabel(std::string_view text, LinkSettings settings)
    : caption(text), link(std::move(settings)) {}

bool LinkLabel::openLink(int showCommand) {
    // False when there is no shell; otherwise the result of opening the link.
    return shell && ::openLink(link, *shell, showCommand);
}

COLORREF LinkLabel::textColour() const {
    if (hovering) return hoverColour;
    return visited ? visitedColour : normalColour;
}

// An empty caption shows the address it stands for, without "mailto:".
std::string LinkLabel::shownText() const {
    if (!caption.empty()) return caption;
    return link.kind == LinkKind::EMail ? link.emailAddress : link.webAddress;
}

LRESULT LinkLabel::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paint(); return 0;
    // The background is filled in paint, so erasing it here is skipped.
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR: SetCursor(LoadCursorW(nullptr, IDC_HAND)); return TRUE;
    case WM_MOUSEMOVE: mouseMoved({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_LBUTTONDOWN: leftPressed(); return 0;
    case WM_LBUTTONDBLCLK: return 0; // the second press of a double click opens nothing
    default: return DrawnControl::handleMessage(message, wParam, lParam);
    }
}

void LinkLabel::paint() {
    PaintScope scope(window);
    const RECT& area = scope.area();
    if (IsRectEmpty(&area)) return;
    const HDC dc = scope.deviceContext();
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    std::wstring shown = wideFromCp936(shownText());
    RECT client{};
    GetClientRect(window, &client);
    SelectScope selected(dc, font());
    SetTextColor(dc, textColour());
    SetBkMode(dc, TRANSPARENT);
    // DT_NOPREFIX shows an ampersand as written instead of underlining the letter after it.
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &client,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX);
}

// The capture makes the control hear the pointer once it has left.
void LinkLabel::mouseMoved(POINT at) {
    // The first move sets the hover colour and captures the pointer; no bounds check is made,
    // since the move was sent to this window.
    if (!hovering) {
        hovering = true;
        InvalidateRect(window, nullptr, FALSE);
        SetCapture(window);
        return;
    }
    RECT client{};
    GetClientRect(window, &client);
    // Under capture, moves outside the control arrive too, in client coordinates that fall outside
    // client.
    if (!PtInRect(&client, at)) {
        hovering = false;
        ReleaseCapture();
        InvalidateRect(window, nullptr, FALSE);
    } else if (GetCapture() != window) {
        SetCapture(window);
    }
}

void LinkLabel::leftPressed() {
    // visited takes the result of the latest press, so an open that fails leaves it false.
    visited = openLink(SW_SHOW);
    if (visited) InvalidateRect(window, nullptr, FALSE);
}
