#pragma once
// Program on Windows: the life of the process from loading the main window to the end
// of the message loop, and the delivery of the window's events to the event table.
#include "desk/win32/MainWindow.h"
#include "platform/ProgramSeams.h"

#include <functional>
#include <optional>

class Program {
public:
    explicit Program(ProgramSeams programSeams) : seams(std::move(programSeams)) {}
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Loads the window, runs the message loop and shuts down. Returns the exit code:
    // 0 after a normal close, -1 when the window could not be loaded.
    int run();

    // Builds the window hidden, fires its created event and shows it. False when the
    // window could not be created (the user has been told).
    bool loadMainWindow();
    // Runs until the quit message; returns its value.
    int runMessageLoop();

    MainWindow* window() { return mainWindow ? &*mainWindow : nullptr; }

private:
    void deliver(WindowEvent event);
    void deliver(const std::function<void()>& handler) const;
    void handleWaitingMessages();

    ProgramSeams seams;
    EventTable table;
    std::optional<MainWindow> mainWindow;
    int suppressed = 0;
    bool loopStarted = false;
    bool windowGone = false;
};
