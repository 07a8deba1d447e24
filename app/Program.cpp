#include "app/Program.h"

#include "app/Handlers.h"
#include "ui/LoadFailureBox.h"

#include <QApplication>

ProgramSeams programSeams() {
    return ProgramSeams{
        .makeEventTable = programEventTable,
        .createWindow = [](MainWindow& window) { return window.createNativeWindow(); },
        .reportLoadFailure = showLoadFailureBox,
    };
}

Program::Program(ProgramSeams programSeams) : seams(std::move(programSeams)) {
    // The program ends when its window has been destroyed, not when it is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    // When the session ends (log-off, shut-down), Qt answers the session manager's
    // question itself: the program may end, and its window is left alone.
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
    if (!mainWindow) return 0;
    return QCoreApplication::exec();
}

void Program::wireEvents() {
    MainWindow& w = *mainWindow;
    const auto onClick = [this](QPushButton& button, std::function<void()> EventTable::*handler) {
        connect(&button, &QPushButton::clicked, this, [this, handler] { deliver(table.*handler); });
    };
    onClick(w.viewAvatarButton, &EventTable::onViewAvatarClicked);
    onClick(w.viewGroupIconButton, &EventTable::onViewGroupIconClicked);
    onClick(w.saveAvatarButton, &EventTable::onSaveAvatarClicked);
    onClick(w.saveGroupIconButton, &EventTable::onSaveGroupIconClicked);
    connect(w.clockTimer.tickSource(), &QTimer::timeout, this, [this] { deliver(table.onClockTick); });
    connect(&w, &MainWindow::closeAccepted, this, [this] { beginClose(); });
}

void Program::deliver(const std::function<void()>& handler) const {
    if (suppressed > 0 || closing || !handler) return;
    handler();
}

// The close request was accepted: the window leaves the screen as this returns, and is
// destroyed next. From now on only the will-be-destroyed event is delivered.
void Program::beginClose() {
    closing = true;
    QMetaObject::invokeMethod(this, [this] { destroyWindow(); }, Qt::QueuedConnection);
}

void Program::destroyWindow() {
    if (suppressed == 0 && table.onWindowDestroying) table.onWindowDestroying();
    mainWindow.reset();  // the controls go, and with them the clock timer
    if (loopStarted) QCoreApplication::exit(0);
}
