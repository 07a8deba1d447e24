#include "desk/qt/Program.h"

#include "desk/qt/BlockingCall.h"
#include "platform/EventTable.h"
#include "desk/qt/XdgShell.h"
#include "desk/qt/LoadFailureBox.h"

#include <QApplication>

#include <utility>

ProgramSeams programSeams() {
    return ProgramSeams{
        .makeEventTable = programEventTable,
        .createWindow = [](MainWindow& window) { return window.createNativeWindow(); },
        .reportLoadFailure = showLoadFailureBox,
        .linkShell = &shell::systemShell(),
    };
}

Program::Program(ProgramSeams programSeams) : seams(std::move(programSeams)) {
    // The program ends when its window has been destroyed, not when it is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    // When the session ends (log-off, shut-down), Qt answers the session manager's
    // question itself: the program may end. The session manager then asks the
    // application to quit, which Qt would do by closing its windows: that quit is taken
    // here instead (endSession), so the window is left alone.
    QCoreApplication::instance()->installEventFilter(this);
}

Program::~Program() {
    ++suppressed;
    mainWindow.reset();
}

int Program::run() {
    if (!loadMainWindow()) return -1;
    const int exitCode = runMessageLoop();
    ++suppressed;  // Shut-down: no event reaches a handler from here on.
    return exitCode;
}

bool Program::loadMainWindow() {
    QCoreApplication::processEvents();
    ++suppressed;
    mainWindow.emplace();  // hidden, with every control placed and stacked
    mainWindow->makerLink.setShell(seams.linkShell);
    table = seams.makeEventTable(*mainWindow);
    wireEvents();
    if (!seams.createWindow(*mainWindow)) {
        mainWindow.reset();
        seams.reportLoadFailure();
        return false;
    }
    // The controls are visible; they appear with the window.
    QCoreApplication::processEvents();
    --suppressed;
    deliver(table.onWindowCreated);  // the window is still hidden
    // Moved and resized have no handlers.
    if (mainWindow && !closing) {
        mainWindow->show();
        mainWindow->viewAvatarButton.setFocus();
    }
    return true;
}

int Program::runMessageLoop() {
    loopStarted = true;
    if (!mainWindow || sessionEnded) return 0;
    return QCoreApplication::exec();
}

void Program::wireEvents() {
    MainWindow& w = *mainWindow;
    const auto onClick = [this](QPushButton& button, std::function<void()> EventTable::*handler) {
        connect(&button, &QPushButton::clicked, this, [this, handler] {
            deliver(table.*handler);
            deliverHeldTick();
        });
    };
    onClick(w.viewAvatarButton, &EventTable::onViewAvatarClicked);
    onClick(w.viewGroupIconButton, &EventTable::onViewGroupIconClicked);
    onClick(w.saveAvatarButton, &EventTable::onSaveAvatarClicked);
    onClick(w.saveGroupIconButton, &EventTable::onSaveGroupIconClicked);
    connect(w.clockTimer.tickSource(), &QTimer::timeout, this, [this] { deliverTick(); });
    connect(&w, &MainWindow::closeAccepted, this, [this] { beginClose(); });
}

// No handler runs while a blocking call (a download) runs under another: the window
// paints meanwhile, but takes no input, and ticks wait (below).
void Program::deliver(const std::function<void()>& handler) const {
    if (suppressed > 0 || closing || !handler || blockingCallRunning()) return;
    handler();
}

// The ticks that fall due during a blocking call are not made up: one follows it.
void Program::deliverTick() {
    if (blockingCallRunning()) {
        tickHeld = true;
        return;
    }
    deliver(table.onClockTick);
}

void Program::deliverHeldTick() {
    if (!std::exchange(tickHeld, false)) return;
    QMetaObject::invokeMethod(this, [this] { deliverTick(); }, Qt::QueuedConnection);
}

// The close request was accepted: the window leaves the screen as this returns, and is
// destroyed next. From now on only the will-be-destroyed event is delivered.
void Program::beginClose() {
    closing = true;
    QMetaObject::invokeMethod(this, [this] { destroyWindow(); }, Qt::QueuedConnection);
}

bool Program::eventFilter(QObject* watched, QEvent* event) {
    if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit) return false;
    endSession();
    return true;
}

// The session is over: the loop ends and the process with it, without the window's
// destruction handler (the maker's page is not opened).
void Program::endSession() {
    ++suppressed;
    closing = true;
    sessionEnded = true;
    if (loopStarted) QCoreApplication::exit(0);
}

void Program::destroyWindow() {
    if (suppressed == 0 && table.onWindowDestroying) table.onWindowDestroying();
    mainWindow.reset();  // the controls go, and with them the clock timer
    if (loopStarted) QCoreApplication::exit(0);
}
