/*
 * Creates a platform control as a hidden child window with its caption turned from code page 936
 * into UTF-16, and destroys it with the object unless forget has dropped the handle.
 */
#include "desk/win32/PlatformControl.h"

#include "desk/win32/Cp936.h"

PlatformControl::~PlatformControl() {
    if (window && IsWindow(window)) DestroyWindow(window);
}

bool PlatformControl::create(const wchar_t* className, std::string_view textCp936, DWORD style,
                             HWND parent, const RECT& place) {
    // WS_CHILD is always added and visibility comes only from style; width is right minus left, so
    // 10 and 90 give 80.
    window = CreateWindowExW(0, className, wideFromCp936(textCp936).c_str(), WS_CHILD | style,
                             place.left, place.top, place.right - place.left,
                             place.bottom - place.top, parent, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    return window != nullptr;
}
