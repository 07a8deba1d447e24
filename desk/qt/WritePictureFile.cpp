// writePictureFile on the Qt desk: the code page 936 path becomes the file system's
// name for it, and the POSIX file functions write the bytes.
#include "platform/WritePictureFile.h"

#include "desk/qt/FileNames.h"
#include "desk/qt/PosixFiles.h"
#include "save/WriteBytesToFile.h"

bool writePictureFile(const std::string& pathCp936, const ByteBlock& block) {
    const std::optional<std::string> path = fileSystemName(pathCp936);
    if (!path)
        return false;
    PosixFiles files;
    return writeBytesToFile(*path, {ByteView(block)}, files);
}
