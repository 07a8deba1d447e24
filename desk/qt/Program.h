#pragma once
// Program: the life of the process from loading the main window to the end of the
// message loop, and the delivery of the window's events to the event table.
#include "desk/qt/MainWindow.h"
#include "platform/ProgramSeams.h"

#include <QObject>

#include <functional>
#include <optional>

// The real handlers, window creation and message box.
ProgramSeams programSeams();

class Program : public QObject {
public:
    explicit Program(ProgramSeams seams);
    ~Program() override;

    // Loads the window, runs the message loop and shuts down. Returns the exit code:
    // 0 after a normal close, -1 when the window could not be loaded.
    int run();

    // Builds the window hidden, fires its created event and shows it. False when the
    // window could not be created (the user has been told).
    bool loadMainWindow();
    // Runs until the window is gone; returns the quit value.
    int runMessageLoop();

    MainWindow* window() { return mainWindow ? &*mainWindow : nullptr; }
    int eventsSuppressed() const { return suppressed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireEvents();
    void deliver(const std::function<void()>& handler) const;
    void beginClose();
    void destroyWindow();
    void endSession();
    void deliverTick();
    void deliverHeldTick();

    ProgramSeams seams;
    EventTable table;
    std::optional<MainWindow> mainWindow;
    int suppressed = 0;
    bool loopStarted = false;
    bool closing = false;
    bool sessionEnded = false;
    bool tickHeld = false;  // a tick fell due while a blocking call ran
};
