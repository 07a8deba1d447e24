#include "app/Handlers.h"

#include "app/WindowLookup.h"
#include "app/WindowSave.h"
#include "ui/MainWindow.h"

void onWindowCreated(MainWindow& window) { window.clockTimer.setPeriodMs(1000); }

void onWindowDestroying(MainWindow&) {
    // Opens the maker's page (the link label's operation, still to come).
}

void onClockTick(MainWindow&) {
    // Rewrites clockLabel with the current date and time (still to come).
}

void onViewAvatarClicked(MainWindow& window) {
    viewPicture(PictureKind::Avatar, windowLookupSeams(window));
}

void onViewGroupIconClicked(MainWindow& window) {
    viewPicture(PictureKind::GroupIcon, windowLookupSeams(window));
}

void onSaveAvatarClicked(MainWindow& window) {
    savePicture(PictureKind::Avatar, windowSaveSeams(window));
}

void onSaveGroupIconClicked(MainWindow& window) {
    savePicture(PictureKind::GroupIcon, windowSaveSeams(window));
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
