#include "app/Handlers.h"

#include "ui/MainWindow.h"

void onWindowCreated(MainWindow& window) { window.clockTimer.setPeriodMs(1000); }

void onWindowDestroying(MainWindow&) {
    // Opens the maker's page (the link label's operation, still to come).
}

void onClockTick(MainWindow&) {
    // Rewrites clockLabel with the current date and time (still to come).
}

void onViewAvatarClicked(MainWindow&) {
    // Looks up the avatar for the number in qqNumberEdit (still to come).
}

void onViewGroupIconClicked(MainWindow&) {
    // Looks up the group icon for the number in groupNumberEdit (still to come).
}

void onSaveAvatarClicked(MainWindow&) {
    // Saves the avatar's bytes through avatarSaveDialog (still to come).
}

void onSaveGroupIconClicked(MainWindow&) {
    // Saves the group icon's bytes through groupIconSaveDialog (still to come).
}

EventTable programEventTable(MainWindow& window) {
    return EventTable{
        .onWindowCreated = [&window] { onWindowCreated(window); },
        .onWindowDestroying = [&window] { onWindowDestroying(window); },
        .onClockTick = [&window] { onClockTick(window); },
        .onViewAvatarClicked = [&window] { onViewAvatarClicked(window); },
        .onViewGroupIconClicked = [&window] { onViewGroupIconClicked(window); },
        .onSaveAvatarClicked = [&window] { onSaveAvatarClicked(window); },
        .onSaveGroupIconClicked = [&window] { onSaveGroupIconClicked(window); },
    };
}
