/*
 * Runs the process's main window: builds it hidden, delivers its created event, shows it, then
 * pumps messages until the quit. A suppression counter and a gone flag together gate every
 * delivery, so events sent while the window is built, after the loop ends, during teardown or
 * after the window is gone reach no handler. Window events are mapped to entries of the event
 * table the seams make for the window.
 */
#include "desk/win32/Program.h"

Program::~Program() {
    // Raised first so that events sent while the window is destroyed reach no handler.
    ++suppressed;
    mainWindow.reset();
}

int Program::run() {
    if (!loadMainWindow()) return -1;
    const int exitCode = runMessageLoop();
    ++suppressed; // shut-down: no event reaches a handler from here on
    return exitCode;
}

bool Program::loadMainWindow() {
    // Messages already waiting are handled before suppression rises, and creation runs suppressed,
    // so events sent while the window is built call no handler.
    handleWaitingMessages();
    ++suppressed;
    mainWindow.emplace();
    mainWindow->makerLink.setShell(seams.linkShell);
    mainWindow->setEventSink([this](WindowEvent event) { deliver(event); });
    table = seams.makeEventTable(*mainWindow);
    if (!seams.createWindow(*mainWindow)) {
        mainWindow.reset();
        seams.reportLoadFailure();
        return false;
    }
    handleWaitingMessages();
    // Suppression lifts only after the messages queued during creation have been handled.
    --suppressed;
    deliver(table.onWindowCreated); // the window is still hidden
    // Moved and resized have no handlers.
    if (mainWindow && !windowGone) mainWindow->show();
    return true;
}

int Program::runMessageLoop() {
    loopStarted = true;
    if (!mainWindow || windowGone) return 0;
    MSG message{};
    // GetMessageW gives 0 on the quit and -1 on an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (mainWindow && mainWindow->handleWindowKey(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void Program::handleWaitingMessages() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // A quit taken here is posted again so that the message loop still receives it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Program::deliver(WindowEvent event) {
    switch (event) {
    case WindowEvent::ViewAvatarClicked: deliver(table.onViewAvatarClicked); break;
    case WindowEvent::ViewGroupIconClicked: deliver(table.onViewGroupIconClicked); break;
    case WindowEvent::SaveAvatarClicked: deliver(table.onSaveAvatarClicked); break;
    case WindowEvent::SaveGroupIconClicked: deliver(table.onSaveGroupIconClicked); break;
    case WindowEvent::ClockTick: deliver(table.onClockTick); break;
    case WindowEvent::Destroying: deliver(table.onWindowDestroying); break;
    case WindowEvent::Gone:
        windowGone = true;
        // Before the loop starts no quit is posted; runMessageLoop then sees windowGone and
        // returns 0 at once.
        if (loopStarted) PostQuitMessage(0);
        break;
    }
}

void Program::deliver(const std::function<void()>& handler) const {
    if (suppressed > 0 || windowGone || !handler) return;
    handler();
}
