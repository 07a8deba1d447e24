#pragma once
// The desk the program runs on, picked by the build: its MainWindow, whose controls
// carry the names the handlers use, and the save-file dialog shown over that window.
// The handlers include this and nothing of either desk directly.
#if defined(TAVIMOR_DESK_WIN32)
#include "desk/win32/MainWindow.h"
#include "desk/win32/SaveFileDialog.h"
#else
#include "desk/qt/SaveFileDialog.h"
#include "desk/qt/MainWindow.h"
#endif
