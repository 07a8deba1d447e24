#pragma once
// getSaveFileName: the platform's save-file dialog (Qt's own file dialog). Modal to
// owner, centred over it when the request asks for its hook; proposes the name in the
// file buffer; one entry per pair of the type list; asks before replacing a file when
// the request says so; appends the default extension to a name typed without one.
// Where the request names no folder, it opens in the current folder if that can be
// written, else in the user's home. A name that cannot be held in code page 936, or
// whose full path does not fit the file buffer, is refused with a message and the
// dialog stays open. True on OK, with the full path in the file buffer and the bare
// name in the title buffer (when it fits); false on Cancel, close or Esc.
#include "platform/SaveFileRequest.h"

class QWidget;

bool getSaveFileName(SaveFileRequest& request, QWidget* owner);
