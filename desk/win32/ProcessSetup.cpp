/*
 * Makes the folder that holds the program file the current directory, growing the name buffer
 * until the whole path fits and giving up quietly on any failure.
 */
#include "desk/win32/ProcessSetup.h"

#include <windows.h>

#include <string>

void makeProgramFolderCurrent() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return;
        // A length equal to the buffer means the name was cut, so the buffer doubles (260, 520,
        // ...) until 32768 stops it.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) return;
        path.resize(path.size() * 2);
    }
    const std::size_t cut = path.find_last_of(L'\\');
    if (cut == std::wstring::npos) return;
    // A folder at a drive's root keeps its backslash ("C:\").
    path.resize(cut == 2 && path[1] == L':' ? cut + 1 : cut);
    SetCurrentDirectoryW(path.c_str());
}
