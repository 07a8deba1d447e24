#pragma once
// EventTable: the program's handlers, one per event that has one. A handler takes no
// arguments and gives no result; an empty entry means the event is ignored.
#include <functional>

struct EventTable {
    std::function<void()> onWindowCreated;
    std::function<void()> onWindowDestroying;
    std::function<void()> onClockTick;
    std::function<void()> onViewAvatarClicked;
    std::function<void()> onViewGroupIconClicked;
    std::function<void()> onSaveAvatarClicked;
    std::function<void()> onSaveGroupIconClicked;
};

class MainWindow;

// The table that binds the program's handlers to the window; the desk's start-up
// delivers the window's events through it.
EventTable programEventTable(MainWindow& window);
