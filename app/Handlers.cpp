/*
 * Handlers for the main window's events, each given the window it acts on. The clock handler
 * rebuilds the label text on each tick. The view and save handlers pass a picture kind, with seams
 * built over the window, to viewPicture or savePicture. programEventTable binds all seven handlers
 * to one window as an EventTable.
 */
#include "app/Handlers.h"

#include "app/Desk.h"
#include "app/WindowLookup.h"
#include "app/WindowSave.h"
#include "platform/LocalClock.h"
#include "platform/Shell.h"
#include "ui/FormatDateTime.h"
#include "ui/Texts.h"

#include <string>

// With a 1000 ms period, the timer's ticks drive onClockTick, so the clock label changes once a
// second.
void onWindowCreated(MainWindow& window) { window.clockTimer.setPeriodMs(1000); }

void onWindowDestroying(MainWindow& window) {
    // Whether the page opened or not, the window goes on closing.
    window.makerLink.openLink(shell::showNormal);
}

void onClockTick(MainWindow& window) {
    // The prefix is the label's caption at load: "现在时间：".
    std::string line = texts::clockLabel;
    line += formatDateTime(currentDateTime());
    window.clockLabel.setText(line);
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

// Every lambda holds a reference to window, so the table may only be called while that window
// still exists.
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
