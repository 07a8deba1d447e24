#pragma once
// What a save reaches of the window and the platform: the window's two save dialog
// settings, the real save-file dialog over the window, the picture boxes and the file
// functions.
#include "save/SavePicture.h"

class MainWindow;

SaveSeams windowSaveSeams(MainWindow& window);

// Writes the block to the file at a code page 936 path with the real file functions;
// false when the path names no file the file system can take.
bool writePictureFile(const std::string& pathCp936, const ByteBlock& block);
