#pragma once
// The program's own handlers, each run on the UI thread with the window it belongs to.
#include "platform/EventTable.h"

class MainWindow;

void onWindowCreated(MainWindow& window);
void onWindowDestroying(MainWindow& window);
void onClockTick(MainWindow& window);
void onViewAvatarClicked(MainWindow& window);
void onViewGroupIconClicked(MainWindow& window);
void onSaveAvatarClicked(MainWindow& window);
void onSaveGroupIconClicked(MainWindow& window);
