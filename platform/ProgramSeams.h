#pragma once
// ProgramSeams: what the life of the process depends on, on either desk: the event
// table, the window's creation, the start-up failure's message and the link's shell.
#include "platform/EventTable.h"
#include "platform/Shell.h"

#include <functional>

class MainWindow;

// What the program's life depends on; tests put recorders and failures in.
struct ProgramSeams {
    std::function<EventTable(MainWindow&)> makeEventTable;
    // Creates the window in the window system, hidden. False when it is refused.
    std::function<bool(MainWindow&)> createWindow;
    // Tells the user the window cannot be loaded; returns once the message is dismissed.
    std::function<void()> reportLoadFailure;
    // Opens the address of the window's link; none opens nothing.
    shell::Shell* linkShell = nullptr;
};
