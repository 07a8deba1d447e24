/*
 * Registers one window class for the program's drawn controls and routes each window's messages to
 * the DrawnControl that created it, through a pointer kept in the window's user data. The window
 * procedure is swapped in after CreateWindowExW returns, so messages sent during creation get only
 * the default handling. WM_NCDESTROY, the last message a window receives, unlinks the window from
 * its object.
 */
#include "desk/win32/DrawnControl.h"

namespace {

constexpr wchar_t className[] = L"TavimorDrawnControl";

bool registerClassOnce() {
    // A function-local static: the class is registered on the first call only, and a registration
    // that failed stays failed for the rest of the process.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = DefWindowProcW; // replaced per window in create()
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = className;
        return RegisterClassExW(&windowClass) != 0;
    }();
    return registered;
}

} // namespace

DrawnControl::~DrawnControl() {
    if (!window) return;
    // Unlinked first, so the messages sent while the window is destroyed reach DefWindowProcW and
    // not an object that is already being destroyed.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}

bool DrawnControl::create(HWND parent, const RECT& place, DWORD style, DWORD exStyle,
                          const wchar_t* title) {
    if (!registerClassOnce()) return false;
    HWND made = CreateWindowExW(exStyle, className, title, style, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, parent,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!made) return false;
    window = made;
    SetWindowLongPtrW(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(made, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DrawnControl::windowProc));
    return true;
}

LRESULT DrawnControl::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFONT:
        shownFont = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam asks for a redraw.
        if (LOWORD(lParam)) InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(shownFont);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK DrawnControl::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* control = reinterpret_cast<DrawnControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!control) return DefWindowProcW(hwnd, message, wParam, lParam);
    const LRESULT result = control->handleMessage(message, wParam, lParam);
    // Unlinked only after the last message was handled, so handleMessage still sees WM_NCDESTROY.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        control->window = nullptr;
    }
    return result;
}
