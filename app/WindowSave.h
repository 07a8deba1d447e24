#pragma once
// What a save reaches of the window and the platform: the window's two save dialog
// settings, the real save-file dialog over the window, the picture boxes and the file
// functions.
#include "save/SavePicture.h"

class MainWindow;

SaveSeams windowSaveSeams(MainWindow& window);
