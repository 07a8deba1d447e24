#pragma once
// showMessageBox: the platform's message box. Texts are code page 936 bytes; the
// type holds the Windows message box bits, of which this program uses only
// MB_OK | MB_TASKMODAL (0x2000): one OK button, no icon, and no input to the
// program's other windows while it is up. Returns when the box is dismissed.
#include <string>

void showMessageBox(const std::string& textCp936, const std::string& titleCp936, unsigned type);
