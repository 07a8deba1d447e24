#pragma once
// MainWindow: the program's one window on Windows, with its fixed controls under the
// names the handlers use. The edit boxes, buttons and group boxes are the platform's;
// the labels, picture boxes and link are drawn by the program. The window reports what
// happens to it through one event sink; Tab, Shift+Tab and Esc are examined in the
// message loop (handleWindowKey) before any control gets them.
#include "desk/win32/DrawnControl.h"
#include "desk/win32/GdiHandles.h"
#include "desk/win32/IntervalTimer.h"
#include "desk/win32/LinkLabel.h"
#include "desk/win32/NumberEdit.h"
#include "desk/win32/PictureBox.h"
#include "desk/win32/PlatformControl.h"
#include "desk/win32/TextLabel.h"
#include "save/SaveDialogSettings.h"

#include <array>
#include <functional>

struct LogicalPlace; // a control's place at 96 dots per inch

enum class WindowEvent {
    ViewAvatarClicked,
    ViewGroupIconClicked,
    SaveAvatarClicked,
    SaveGroupIconClicked,
    ClockTick,
    Destroying, // the window is off the screen, every control still alive
    Gone,       // the window and its controls are destroyed
};

class MainWindow : public DrawnControl {
public:
    MainWindow();
    ~MainWindow() override;

    // Creates the window and every control in the window system, hidden. False when
    // any of them is refused.
    bool createNativeWindow();
    // Shows the window and gives the first control of the focus cycle the focus.
    void show();
    // Receives every event of the window and its controls.
    void setEventSink(std::function<void(WindowEvent)> sink) { eventSink = std::move(sink); }

    // Tab, Shift+Tab and Esc aimed at the window or a control of it: the focus moves,
    // or the window closes. True when the message was taken and goes no further.
    bool handleWindowKey(const MSG& message);

    // Where the outer frame's top-left corner goes on a screen of the given size.
    static POINT centredOrigin(SIZE screen);
    static constexpr SIZE outerSize{233, 264};

    // The controls, in the order they are created.
    PlatformControl viewAvatarButton;
    NumberEdit qqNumberEdit;
    TextLabel qqNumberLabel;
    PlatformControl viewGroupIconButton;
    NumberEdit groupNumberEdit;
    TextLabel groupNumberLabel;
    PlatformControl avatarFrame;
    PictureBox avatarPicture;
    PictureBox groupIconPicture;
    PlatformControl groupIconFrame;
    SaveDialogSettings avatarSaveDialog;
    PlatformControl saveAvatarButton;
    PlatformControl saveGroupIconButton;
    SaveDialogSettings groupIconSaveDialog;
    LinkLabel makerLink;
    TextLabel clockLabel;
    IntervalTimer clockTimer;
    TextLabel versionLabel;

    // The controls that take the focus, in the order Tab moves it.
    std::array<HWND, 6> focusCycle() const;

protected:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool createControls();
    void placeControls();
    void dotsPerInchChanged(int dpi, const RECT& suggested);
    void placePictures();
    void stackControls();
    void applyFont();
    void moveFocus(bool forward);
    void activated(WPARAM state);
    void clicked(HWND button);
    void startDrag(POINT pressed); // in client coordinates
    LRESULT controlColours(HDC dc);
    void report(WindowEvent event) const;
    RECT scaled(int left, int top, int width, int height) const;
    RECT scaled(const LogicalPlace& logical) const;

    std::function<void(WindowEvent)> eventSink;
    int dotsPerInch = USER_DEFAULT_SCREEN_DPI;       // the monitor's the window is on
    int systemDotsPerInch = USER_DEFAULT_SCREEN_DPI; // the one stock fonts are made for
    GdiObject<HFONT> scaledFont; // the default GUI font at the window's resolution
    HWND rememberedFocus = nullptr;
};
