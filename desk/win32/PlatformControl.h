#pragma once
// PlatformControl: one of the platform's own controls (a push button, a group box),
// created hidden as a child, destroyed with its owner object.
#include <windows.h>

#include <string_view>

class PlatformControl {
public:
    PlatformControl() = default;
    ~PlatformControl();
    PlatformControl(const PlatformControl&) = delete;
    PlatformControl& operator=(const PlatformControl&) = delete;

    // textCp936: the caption as code page 936 bytes. False when the window is refused.
    bool create(const wchar_t* className, std::string_view textCp936, DWORD style, HWND parent,
                const RECT& place);
    HWND handle() const { return window; }
    // The window has been destroyed with its parent.
    void forget() { window = nullptr; }

private:
    HWND window = nullptr;
};
