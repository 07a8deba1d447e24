#pragma once
// showSaveDialog: asks for a file name with the platform's modal save-file dialog.
// True when the user confirmed a name, which fileName then holds as the full path;
// false (Cancel, close, any failure of the dialog) leaves the settings as they were.
#include "platform/SaveFileRequest.h"
#include "save/SaveDialogSettings.h"

#include <functional>

// The platform's dialog: shows the request and fills its buffers; true on OK.
using SaveFileDialog = std::function<bool(SaveFileRequest&)>;

// The request the settings make, as the dialog is asked with it.
SaveFileRequest buildSaveFileRequest(const SaveDialogSettings& settings);

// The type list: trailing white space dropped, "||" appended when missing, then every
// "|" character (not a second byte of a double-byte character) a NUL byte, the whole
// ended by one more NUL. Nothing for an empty filter.
std::optional<std::string> buildTypeList(const std::string& filter);

bool showSaveDialog(SaveDialogSettings& settings, const SaveFileDialog& dialog);
