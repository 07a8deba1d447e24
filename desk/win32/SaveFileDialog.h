#pragma once
// getSaveFileName: the platform's save-file dialog, GetSaveFileNameW over the window,
// asked with the request's fields in UTF-16. With the request's hook the dialog opens
// centred over its owner. A chosen name that code page 936 cannot hold, or whose full
// path does not fit the file buffer, is refused with a message and the dialog opens
// again. True on OK, with the full path in the file buffer and the bare name in the
// title buffer (when it fits); false on Cancel, close or Esc.
#include "platform/SaveFileRequest.h"

class MainWindow;

bool getSaveFileName(SaveFileRequest& request, MainWindow* owner);
