/*
 * Shows the load-failure text in a task-modal error box titled with the window's title.
 */
#include "desk/win32/LoadFailureBox.h"

#include "platform/MessageBox.h"
#include "ui/Texts.h"

#include <windows.h>

void showLoadFailureBox() {
    showMessageBox(texts::loadFailure, texts::windowTitle, MB_OK | MB_ICONERROR | MB_TASKMODAL);
}
