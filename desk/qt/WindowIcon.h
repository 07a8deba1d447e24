#pragma once
// The main window's icon, made from the program's icon file.
#include <QIcon>
#include <QWidget>

#include "bytes/ByteBlock.h"

// The window icon made from an icon file: its small (title-bar) image is picked for the
// width 16 and its large (task-switcher) image for the width 32, each by pickIconEntry,
// and made at the size its own header gives. An image that cannot be made is left out;
// an image picked for both is added once.
QIcon makeWindowIcon(ByteView iconFile);

// Gives the window the program's own icon.
void applyWindowIcon(QWidget& window);
