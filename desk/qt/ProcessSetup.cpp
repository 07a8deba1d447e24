/*
 * Makes the folder of the program file, read from the /proc/self/exe link, the current directory;
 * ProcessScope's constructor and destructor do nothing.
 */
#include "desk/qt/ProcessSetup.h"

#include <unistd.h>

#include <array>
#include <string>

ProcessScope::ProcessScope() = default;
ProcessScope::~ProcessScope() = default;

bool makeProgramFolderCurrent() {
    std::array<char, 4096> path{};
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return false;
    std::string folder(path.data(), static_cast<size_t>(length));
    const size_t lastSlash = folder.rfind('/');
    if (lastSlash == std::string::npos) return false;
    // A program at /prog has its slash at 0, so the folder kept is "/".
    folder.resize(lastSlash == 0 ? 1 : lastSlash);
    return chdir(folder.c_str()) == 0;
}
