// writePictureFile on Windows: the code page 936 path is handed to the Win32 file
// functions, which take it to UTF-16 themselves.
#include "platform/WritePictureFile.h"

#include "save/WriteBytesToFile.h"

#if __has_include("desk/win32/Win32Files.h")
#include "desk/win32/Win32Files.h"

bool writePictureFile(const std::string& pathCp936, const ByteBlock& block) {
    Win32Files files;
    return writeBytesToFile(pathCp936, {ByteView(block)}, files);
}
#else
// Until the Win32 file functions are in place nothing is written.
bool writePictureFile(const std::string&, const ByteBlock&) { return false; }
#endif
