// showMessageBox on Windows: MessageBoxW with the texts in UTF-16, so they read right
// whatever code page the Windows it runs on uses.
#include "platform/MessageBox.h"

#include "desk/win32/Cp936.h"

#include <windows.h>

void showMessageBox(const std::string& textCp936, const std::string& titleCp936, unsigned type) {
    MessageBoxW(nullptr, wideFromCp936(textCp936).c_str(), wideFromCp936(titleCp936).c_str(), type);
}
