// Builds the Windows MainWindow as the program does and prints what the tests compare:
// each control's place in its parent's client area, its caption as code page 936 hex,
// the window's outer size, the focus cycle walked with Tab and Shift+Tab through the
// window's own key handling, and whether Esc closes it. One line per fact.
#include "desk/win32/MainWindow.h"
#include "desk/win32/Cp936.h"
#include "desk/win32/SaveFileDialog.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void printPlace(const char* name, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    std::printf("place %s %ld %ld %ld %ld\n", name, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void printCaption(const char* name, HWND control) {
    wchar_t text[128]{};
    GetWindowTextW(control, text, 128);
    std::string hex;
    for (unsigned char c : cp936FromWide(text).value_or("?")) {
        char two[4];
        std::snprintf(two, sizeof two, "%02X", c);
        hex += two;
    }
    std::printf("caption %s %s\n", name, hex.c_str());
}

const char* focusName(MainWindow& w, HWND focus) {
    const std::pair<const char*, HWND> names[] = {
        {"viewAvatarButton", w.viewAvatarButton.handle()}, {"qqNumberEdit", w.qqNumberEdit.handle()},
        {"viewGroupIconButton", w.viewGroupIconButton.handle()}, {"groupNumberEdit", w.groupNumberEdit.handle()},
        {"saveAvatarButton", w.saveAvatarButton.handle()}, {"saveGroupIconButton", w.saveGroupIconButton.handle()}};
    for (const auto& [name, handle] : names)
        if (handle == focus) return name;
    return "other";
}

void pressKey(MainWindow& w, WPARAM key, bool shift) {
    BYTE state[256]{};
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    const MSG message{GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
    if (!w.handleWindowKey(message)) std::printf("key %u not taken\n", static_cast<unsigned>(key));
}

void printFontHeight(HWND control) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW description{};
    GetObjectW(font ? font : GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    std::printf("fontheight %ld\n", description.lfHeight);
}

const char* hitName(LRESULT hit) {
    switch (hit) {
    case HTCLIENT: return "client";
    case HTCAPTION: return "caption";
    case HTTRANSPARENT: return "transparent";
    default: return "other";
    }
}

// Where a mouse press at a point of a control lands: the window the system picks there
// (a label, frame or picture box lets the press through to the window beneath it) and
// what that window answers to the hit test. The window's background, its labels, frames
// and picture boxes must answer as client area, not as a caption: only a left press
// (which the window turns into a move) drags, and a right click there is no right click
// on a caption (which brings up the system menu).
void printHit(MainWindow& w, const char* name, HWND control, POINT inside) {
    MapWindowPoints(control, nullptr, &inside, 1);
    const HWND target = WindowFromPoint(inside);
    const LRESULT hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y));
    std::printf("hit %s %s %s\n", name, target == w.handle() ? "window" : target == control ? "itself" : "other",
                hitName(hit));
}

void printHits(MainWindow& w) {
    printHit(w, "background", w.handle(), {10, 120});
    printHit(w, "qqNumberLabel", w.qqNumberLabel.handle(), {5, 5});
    printHit(w, "clockLabel", w.clockLabel.handle(), {100, 8});
    printHit(w, "avatarFrame", w.avatarFrame.handle(), {3, 40});
    printHit(w, "groupIconPicture", w.groupIconPicture.handle(), {30, 25});
    printHit(w, "qqNumberEdit", w.qqNumberEdit.handle(), {20, 10});
    printHit(w, "viewAvatarButton", w.viewAvatarButton.handle(), {20, 10});
    printHit(w, "makerLink", w.makerLink.handle(), {50, 8});
}

// What the save dialog is asked with, read by a stand-in for GetSaveFileNameW that
// cancels it: the structure's size (the one that ends before the fields later versions
// added: 76 bytes on 32-bit Windows), its instance and owner.
OPENFILENAMEW asked{};
BOOL WINAPI recordDialog(OPENFILENAMEW* dialog) {
    asked = *dialog;
    return FALSE;
}

void printSaveDialog(MainWindow& w) {
    SaveFileRequest request;
    request.structSize = saveFileRequestSize;
    const bool confirmed = getSaveFileName(request, w.handle(), recordDialog);
    const std::size_t before = offsetof(OPENFILENAMEW, pvReserved);
    const bool version400 = asked.lStructSize == before && (sizeof(void*) != 4 || before == 76);
    std::printf("savedialog confirmed=%d size=%s instance=%s owner=%s\n", confirmed ? 1 : 0,
                version400 ? "without-reserved-fields" : std::to_string(asked.lStructSize).c_str(),
                asked.hInstance == GetModuleHandleW(nullptr) ? "program" : "other",
                asked.hwndOwner == w.handle() ? "window" : "other");
}

void pump() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Sent as Windows sends it: the new resolution twice, and the frame's suggested place,
// its outer size at the new resolution worked out as the program does at start.
void moveToDotsPerInch(MainWindow& w, int dpi) {
    RECT outer{};
    GetWindowRect(w.handle(), &outer);
    RECT suggested{outer.left, outer.top, outer.left + MulDiv(MainWindow::outerSize.cx, dpi, 96),
                   outer.top + MulDiv(MainWindow::outerSize.cy, dpi, 96)};
    SendMessageW(w.handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "all";
    MainWindow w;
    bool destroying = false;
    bool gone = false;
    w.setEventSink([&](WindowEvent event) {
        destroying |= event == WindowEvent::Destroying;
        gone |= event == WindowEvent::Gone;
    });
    if (!w.createNativeWindow()) return 1;
    w.show();
    pump();
    if (mode == "moved" && argc > 2) {
        moveToDotsPerInch(w, std::atoi(argv[2]));
        pump();
    }
    RECT outer{};
    GetWindowRect(w.handle(), &outer);
    std::printf("outer %ld %ld\n", outer.right - outer.left, outer.bottom - outer.top);
#define CONTROL(name) std::pair<const char*, HWND>{#name, w.name.handle()}
    const std::pair<const char*, HWND> controls[] = {
        CONTROL(qqNumberLabel), CONTROL(qqNumberEdit), CONTROL(viewAvatarButton),
        CONTROL(groupNumberLabel), CONTROL(groupNumberEdit), CONTROL(viewGroupIconButton),
        CONTROL(avatarFrame), CONTROL(avatarPicture), CONTROL(groupIconFrame),
        CONTROL(groupIconPicture), CONTROL(saveAvatarButton), CONTROL(saveGroupIconButton),
        CONTROL(clockLabel), CONTROL(makerLink), CONTROL(versionLabel)};
#undef CONTROL
    for (const auto& [name, handle] : controls) printPlace(name, handle);
    RECT picture{};
    GetClientRect(w.avatarPicture.handle(), &picture);
    std::printf("pictureclient %ld %ld\n", picture.right, picture.bottom);
    if (mode != "all") {
        printFontHeight(w.viewAvatarButton.handle());
        printFontHeight(w.clockLabel.handle());
        return 0;
    }
    printHits(w);
    printSaveDialog(w);
    for (const auto& [name, handle] : {controls[2], controls[5], controls[6], controls[8], controls[10], controls[11]})
        printCaption(name, handle);
    std::printf("focus %s\n", focusName(w, GetFocus()));
    for (int i = 0; i < 6; ++i) {
        pressKey(w, VK_TAB, false);
        std::printf("tab %s\n", focusName(w, GetFocus()));
    }
    pressKey(w, VK_TAB, true);
    std::printf("shifttab %s\n", focusName(w, GetFocus()));
    pressKey(w, VK_ESCAPE, false);
    pump();
    std::printf("esc destroying=%d gone=%d\n", destroying ? 1 : 0, gone ? 1 : 0);
    return 0;
}
