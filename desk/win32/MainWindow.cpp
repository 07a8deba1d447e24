/*
 * Builds the program's main window: a frame of fixed size centred on the screen, with its controls
 * placed from logical positions scaled to the monitor's resolution and its events handed to
 * eventSink. createNativeWindow makes the frame, then the controls, puts the picture boxes into
 * their group boxes, sets the stacking order and the font, attaches the clock timer and shows the
 * children. WM_DPICHANGED places, scales and gives a font to them again. Button clicks, clock
 * ticks and the window's destruction become WindowEvents. handleWindowKey takes a queued key
 * message to give Tab and Escape their meaning and returns whether it used it.
 */
#include "desk/win32/MainWindow.h"

#include "ui/Texts.h"

#include <windowsx.h>

#include <algorithm>

namespace {

// The id that WM_TIMER is checked against to report a clock tick.
constexpr UINT_PTR clockTimerId = 1;
constexpr int programIconId = 1;
constexpr DWORD windowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Falls back to 96 dots per inch when no screen DC is available or it reports a value that is not
// positive.
int screenDotsPerInch() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// The high bit of GetKeyState's SHORT is set while the key is down, which makes the value
// negative.
bool isHeld(int key) { return GetKeyState(key) < 0; }

} // namespace

MainWindow::MainWindow()
    : qqNumberLabel(texts::qqNumberLabel, RGB(0, 0, 0)),
      groupNumberLabel(texts::groupNumberLabel, RGB(0, 0, 0)),
      avatarSaveDialog(startSaveDialogSettings(PictureKind::Avatar)),
      groupIconSaveDialog(startSaveDialogSettings(PictureKind::GroupIcon)),
      makerLink(texts::makerLink, makerPageLink()),
      clockLabel(texts::clockLabel, RGB(255, 0, 0)),
      versionLabel(texts::versionLabel, RGB(0, 136, 255)) {}

// The timer is stopped first. Unlinking the user data means that when the base destructor destroys
// the window, neither Destroying nor Gone is reported through eventSink.
MainWindow::~MainWindow() {
    clockTimer.detach();
    if (window) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        eventSink = nullptr;
    }
}

// Centres outerSize on the given size. For a 1920×1080 area and a 240×270 frame, the origin is
// (840, 405).
POINT MainWindow::centredOrigin(SIZE screen) {
    return {(screen.cx - outerSize.cx) / 2, (screen.cy - outerSize.cy) / 2};
}

// Each value is scaled on its own with MulDiv, and the right and bottom edges are sums of scaled
// values. At 144 dpi, left 158 and width 64 become 237 and 96, so the right edge is 333.
RECT MainWindow::scaled(int left, int top, int width, int height) const {
    const auto px = [this](int v) { return MulDiv(v, dotsPerInch, USER_DEFAULT_SCREEN_DPI); };
    return {px(left), px(top), px(left) + px(width), px(top) + px(height)};
}

// The system resolution is kept apart from the current one so that applyFont can tell whether the
// stock font needs scaling.
bool MainWindow::createNativeWindow() {
    systemDotsPerInch = screenDotsPerInch();
    dotsPerInch = systemDotsPerInch;
    const RECT outer = scaled(0, 0, outerSize.cx, outerSize.cy);
    // Taking the extra scaled size away from the screen size before centring gives (screen −
    // scaled outer) / 2, which centres the scaled frame.
    const POINT origin = centredOrigin({GetSystemMetrics(SM_CXSCREEN) - (outer.right - outerSize.cx),
                                        GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outerSize.cy)});
    if (!create(nullptr, {origin.x, origin.y, origin.x + outer.right, origin.y + outer.bottom},
                windowStyle, 0, L"Tavimor"))
        return false;
    RECT made{};
    GetWindowRect(window, &made);
    // If the created frame's size differs from the scaled size, it is set again at the same
    // origin.
    if (made.right - made.left != outer.right || made.bottom - made.top != outer.bottom)
        SetWindowPos(window, nullptr, origin.x, origin.y, outer.right, outer.bottom,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // LR_SHARED leaves the icon to the system, so it is never destroyed here; the same 16×16 image
    // serves as both small and big icon.
    const auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                                    MAKEINTRESOURCEW(programIconId), IMAGE_ICON,
                                                    16, 16, LR_SHARED));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // The order matters: the controls must exist before they are reparented, stacked, given a font
    // and shown.
    if (!createControls()) return false;
    placePictures();
    stackControls();
    applyFont();
    clockTimer.attach(window, clockTimerId);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        ShowWindow(child, SW_SHOWNA);
    // The picture boxes are no longer direct children after placePictures, so the loop above does
    // not reach them.
    ShowWindow(avatarPicture.handle(), SW_SHOWNA);
    ShowWindow(groupIconPicture.handle(), SW_SHOWNA);
    return true;
}

// Each control's place in logical pixels (96 dots per inch), in its parent's client area.
struct LogicalPlace {
    // Logical pixels at 96 dots per inch, scaled by scaled() to the current resolution.
    int left, top, width, height;
};
namespace place {
// picture is shared by both picture boxes, because each is placed inside its own group box, e.g.
// at (8,16), 72×56 within an 88×80 frame.
constexpr LogicalPlace viewAvatarButton{158, 10, 64, 24}, qqNumberEdit{56, 10, 96, 24},
    qqNumberLabel{8, 11, 44, 24}, viewGroupIconButton{158, 42, 64, 24}, groupNumberEdit{56, 42, 96, 24},
    groupNumberLabel{8, 43, 44, 24}, avatarFrame{23, 74, 88, 80}, picture{8, 16, 72, 56},
    groupIconFrame{119, 74, 88, 80}, saveAvatarButton{26, 164, 80, 24},
    saveGroupIconButton{123, 164, 80, 24}, makerLink{0, 213, 114, 16}, clockLabel{4, 194, 221, 16},
    versionLabel{129, 213, 84, 16};
} // namespace place

RECT MainWindow::scaled(const LogicalPlace& logical) const {
    return scaled(logical.left, logical.top, logical.width, logical.height);
}

// Each control is made directly on the window, in the order of the layout.
bool MainWindow::createControls() {
    const HWND w = window;
    constexpr DWORD button = BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER | WS_TABSTOP;
    constexpr DWORD group = BS_GROUPBOX;
    // Drawn controls stay hidden until createNativeWindow shows them.
    const DWORD drawn = WS_CHILD;
    return viewAvatarButton.create(L"BUTTON", texts::viewButton, button, w, scaled(place::viewAvatarButton)) &&
           qqNumberEdit.create(w, scaled(place::qqNumberEdit)) &&
           qqNumberLabel.create(w, scaled(place::qqNumberLabel), drawn) &&
           viewGroupIconButton.create(L"BUTTON", texts::viewButton, button, w,
                                      scaled(place::viewGroupIconButton)) &&
           groupNumberEdit.create(w, scaled(place::groupNumberEdit)) &&
           groupNumberLabel.create(w, scaled(place::groupNumberLabel), drawn) &&
           avatarFrame.create(L"BUTTON", texts::avatarFrame, group, w, scaled(place::avatarFrame)) &&
           avatarPicture.create(w, scaled(place::picture)) &&
           groupIconPicture.create(w, scaled(place::picture)) &&
           groupIconFrame.create(L"BUTTON", texts::groupIconFrame, group, w, scaled(place::groupIconFrame)) &&
           saveAvatarButton.create(L"BUTTON", texts::saveAvatarButton, button, w,
                                   scaled(place::saveAvatarButton)) &&
           saveGroupIconButton.create(L"BUTTON", texts::saveGroupIconButton, button, w,
                                      scaled(place::saveGroupIconButton)) &&
           makerLink.create(w, scaled(place::makerLink), drawn) &&
           clockLabel.create(w, scaled(place::clockLabel), drawn) &&
           versionLabel.create(w, scaled(place::versionLabel), drawn);
}

// Every control moved and sized again at the window's present resolution.
void MainWindow::placeControls() {
    // The picture boxes' places are relative to their frames, since by the time this runs they
    // have been reparented there.
    const std::pair<HWND, LogicalPlace> places[] = {
        {viewAvatarButton.handle(), place::viewAvatarButton},
        {qqNumberEdit.handle(), place::qqNumberEdit},
        {qqNumberLabel.handle(), place::qqNumberLabel},
        {viewGroupIconButton.handle(), place::viewGroupIconButton},
        {groupNumberEdit.handle(), place::groupNumberEdit},
        {groupNumberLabel.handle(), place::groupNumberLabel},
        {avatarFrame.handle(), place::avatarFrame},
        {avatarPicture.handle(), place::picture},
        {groupIconPicture.handle(), place::picture},
        {groupIconFrame.handle(), place::groupIconFrame},
        {saveAvatarButton.handle(), place::saveAvatarButton},
        {saveGroupIconButton.handle(), place::saveGroupIconButton},
        {makerLink.handle(), place::makerLink},
        {clockLabel.handle(), place::clockLabel},
        {versionLabel.handle(), place::versionLabel}};
    for (const auto& [control, logical] : places) {
        const RECT r = scaled(logical);
        SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Moved onto a monitor of another resolution: the frame takes the place the system
// suggests, and every control, the font and the pictures are scaled to the new one.
void MainWindow::dotsPerInchChanged(int dpi, const RECT& suggested) {
    // A resolution that is not positive is ignored, leaving everything as it was.
    if (dpi <= 0) return;
    dotsPerInch = dpi;
    // The controls are placed before the frame is moved, so the resize that follows already finds
    // them at the new scale.
    placeControls();
    avatarPicture.setDotsPerInch(dotsPerInch);
    groupIconPicture.setDotsPerInch(dotsPerInch);
    applyFont();
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // RDW_ALLCHILDREN repaints the controls as well, which now use the new font and the new
    // picture scale.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The picture boxes go into their group boxes, keeping their left and top.
void MainWindow::placePictures() {
    SetParent(avatarPicture.handle(), avatarFrame.handle());
    SetParent(groupIconPicture.handle(), groupIconFrame.handle());
    avatarPicture.setDotsPerInch(dotsPerInch);
    groupIconPicture.setDotsPerInch(dotsPerInch);
}

// Front to back as the layout lists them; each picture box is in front of its frame.
void MainWindow::stackControls() {
    const std::array<HWND, 13> frontToBack{
        versionLabel.handle(),     clockLabel.handle(),         makerLink.handle(),
        saveGroupIconButton.handle(), saveAvatarButton.handle(), groupIconFrame.handle(),
        avatarFrame.handle(),      groupNumberLabel.handle(),   groupNumberEdit.handle(),
        viewGroupIconButton.handle(), qqNumberLabel.handle(),   qqNumberEdit.handle(),
        viewAvatarButton.handle()};
    // Walking from back to front and putting each control at the top leaves the first entry of the
    // list frontmost.
    for (auto control = frontToBack.rbegin(); control != frontToBack.rend(); ++control)
        SetWindowPos(*control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The default GUI font, which the system makes for its own resolution; on a monitor of
// another one, the same font scaled. The font the controls had is deleted only once
// they all have the new one.
void MainWindow::applyFont() {
    // Only direct children of the window are sent the font; the picture boxes inside the frames
    // are not. When CreateFontIndirectW fails, the stock font is used at its own size.
    auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    GdiObject<HFONT> made;
    if (dotsPerInch != systemDotsPerInch) {
        LOGFONTW description{};
        GetObjectW(font, sizeof description, &description);
        // Height scaled from the system resolution to the window's: at 144 dpi on a 96-dpi system,
        // −12 becomes −18.
        description.lfHeight = MulDiv(description.lfHeight, dotsPerInch, systemDotsPerInch);
        made.reset(CreateFontIndirectW(&description));
        if (made) font = made.get();
    }
    const auto setFont = [font](HWND control) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    };
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        setFont(child);
    // Assigning made frees the previously made font only after every child has been switched to
    // the new one.
    scaledFont = std::move(made);
}

void MainWindow::show() {
    ShowWindow(window, SW_SHOW);
    SetFocus(viewAvatarButton.handle());
}

std::array<HWND, 6> MainWindow::focusCycle() const {
    return {viewAvatarButton.handle(),   qqNumberEdit.handle(),     viewGroupIconButton.handle(),
            groupNumberEdit.handle(),    saveAvatarButton.handle(), saveGroupIconButton.handle()};
}

bool MainWindow::handleWindowKey(const MSG& message) {
    // Only key presses meant for this window or one of its descendants are taken; true means the
    // caller should not pass the message on.
    if (!window || message.message != WM_KEYDOWN) return false;
    if (message.hwnd != window && !IsChild(window, message.hwnd)) return false;
    // Key combinations with Ctrl or Alt are left to their usual handling.
    if (isHeld(VK_CONTROL) || isHeld(VK_MENU)) return false;
    if (message.wParam == VK_TAB) {
        moveFocus(!isHeld(VK_SHIFT));
        return true;
    }
    if (message.wParam == VK_ESCAPE && !isHeld(VK_SHIFT)) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return true;
    }
    return false;
}

// To the next (or previous) control of the cycle that is visible and enabled.
void MainWindow::moveFocus(bool forward) {
    const std::array<HWND, 6> cycle = focusCycle();
    const auto size = static_cast<int>(cycle.size());
    const auto found = std::find(cycle.begin(), cycle.end(), GetFocus());
    // When the focus is outside the cycle, forward starts at index 0 and backward at index 5, the
    // last.
    int at = found == cycle.end() ? (forward ? -1 : 0) : static_cast<int>(found - cycle.begin());
    for (int step = 0; step < size; ++step) {
        // Adding size − 1 rather than subtracting 1 keeps the modulo non-negative: from index 0,
        // backward gives 5.
        at = (at + (forward ? 1 : size - 1)) % size;
        if (IsWindowVisible(cycle[static_cast<std::size_t>(at)]) &&
            IsWindowEnabled(cycle[static_cast<std::size_t>(at)])) {
            SetFocus(cycle[static_cast<std::size_t>(at)]);
            return;
        }
    }
}

// The control that had the focus when the window was left gets it back.
void MainWindow::activated(WPARAM state) {
    // On deactivation, the focused child is remembered for when the window is activated again.
    if (LOWORD(state) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(window, focus)) rememberedFocus = focus;
        return;
    }
    // A remembered window that has since been destroyed or moved out of this window falls back to
    // the view-avatar button.
    const bool remembered = rememberedFocus && IsWindow(rememberedFocus) && IsChild(window, rememberedFocus);
    SetFocus(remembered ? rememberedFocus : viewAvatarButton.handle());
}

void MainWindow::clicked(HWND button) {
    if (button == viewAvatarButton.handle()) report(WindowEvent::ViewAvatarClicked);
    else if (button == viewGroupIconButton.handle()) report(WindowEvent::ViewGroupIconClicked);
    else if (button == saveAvatarButton.handle()) report(WindowEvent::SaveAvatarClicked);
    else if (button == saveGroupIconButton.handle()) report(WindowEvent::SaveGroupIconClicked);
}

// Edit boxes, group boxes and buttons: black on white.
LRESULT MainWindow::controlColours(HDC dc) {
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    // The stock white brush is owned by the system, so it is never deleted.
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

// A left press on the background, a label, a group box or a picture box (which all let
// the press through to the window) moves the window as a press on its title bar does,
// until the button is let go. Only the left button: the client area stays client area,
// so a right click there brings up no system menu.
void MainWindow::startDrag(POINT pressed) {
    POINT at = pressed;
    ClientToScreen(window, &at);
    // Any capture is released first, so the move started by the caption press can take the mouse.
    ReleaseCapture();
    // A press on the caption starts the system's move loop; SendMessageW returns once the button
    // is released.
    SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
}

void MainWindow::report(WindowEvent event) const {
    if (eventSink) eventSink(event);
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: startDrag({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) clicked(reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_TIMER:
        if (wParam == clockTimer.timerId()) report(WindowEvent::ClockTick);
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: return controlColours(reinterpret_cast<HDC>(wParam));
    case WM_DPICHANGED:
        // The high word of wParam is the new vertical resolution, and lParam is the frame
        // rectangle that the system suggests.
        dotsPerInchChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_ACTIVATE: activated(wParam); return 0;
    // Focus given to the window itself is passed on to a child, as it is on activation.
    case WM_SETFOCUS: activated(WA_ACTIVE); return 0;
    case WM_DESTROY:
        report(WindowEvent::Destroying);
        // The timer is stopped while the window handle is still valid.
        clockTimer.detach();
        return 0;
    case WM_NCDESTROY: {
        const LRESULT result = DrawnControl::handleMessage(message, wParam, lParam);
        // Gone is reported after the default handling of the last message the window receives.
        report(WindowEvent::Gone);
        return result;
    }
    default: return DrawnControl::handleMessage(message, wParam, lParam);
    }
}
