#pragma once
// getSaveFileName: the platform's save-file dialog, GetSaveFileNameW over the window,
// asked with the request's fields in UTF-16. With the request's hook the dialog opens
// centred over its owner. A chosen name that code page 936 cannot hold, or whose full
// path does not fit the file buffer, is refused with a message and the dialog opens
// again. True on OK, with the full path in the file buffer and the bare name in the
// title buffer (when it fits); false on Cancel, close or Esc.
//
// The request's structure size of 76 is the dialog structure without the fields later
// versions added (pvReserved, dwReserved, FlagsEx): the size that ends before them on
// the build's processor (76 bytes on 32-bit Windows, 136 on 64-bit). The structure
// names the program's own module as its instance.
#include "platform/SaveFileRequest.h"

#include <windows.h>

#include <commdlg.h>

class MainWindow;

bool getSaveFileName(SaveFileRequest& request, MainWindow* owner);

// The same with the platform's call given (GetSaveFileNameW, or a test's stand-in that
// reads what the dialog is asked with).
using SaveDialogCall = BOOL(WINAPI*)(OPENFILENAMEW*);
bool getSaveFileName(SaveFileRequest& request, HWND owner, SaveDialogCall showDialog);

// The lStructSize the dialog is asked with for a request's structure size.
DWORD dialogStructSize(std::uint32_t requested);
