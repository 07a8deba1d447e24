#pragma once
// DrawnControl: a window of the program's own window class whose messages go to a C++
// object. The object outlives its window or destroys it; a window whose object is gone
// only gets the default handling.
#include <windows.h>

class DrawnControl {
public:
    DrawnControl() = default;
    virtual ~DrawnControl();
    DrawnControl(const DrawnControl&) = delete;
    DrawnControl& operator=(const DrawnControl&) = delete;

    // Creates the window, hidden unless style says otherwise. False when it is refused.
    bool create(HWND parent, const RECT& place, DWORD style, DWORD exStyle = 0,
                const wchar_t* title = L"");
    HWND handle() const { return window; }

protected:
    // Everything not handled here goes to DefWindowProcW.
    virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The font WM_SETFONT gave the control (the default GUI font until then).
    HFONT font() const { return shownFont; }

    HWND window = nullptr;

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HFONT shownFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
};
