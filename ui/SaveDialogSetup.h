#pragma once
// SaveDialogSetup: what one of the window's two save-file dialogs starts with. It shows
// nothing; the save operation reads it and keeps the chosen file name in it.
#include "ui/Texts.h"

#include <string>

struct SaveDialogSetup {
    std::string fileName;
    std::string filter = texts::bmpFilter;
    std::string defaultExtension = texts::bmpExtension;
};
