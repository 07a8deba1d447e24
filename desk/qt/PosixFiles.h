#pragma once
// PosixFiles: the file functions over POSIX calls. The lock is flock's exclusive lock,
// so two savers of one file do not write it at once. A rename, change of owner or of
// permissions is refused (not failed) when the kernel answers that the user, the
// folder or the file system does not allow it (EPERM, EACCES, EXDEV, EBUSY, ...).
//
// Whether the user may write a file or folder is the kernel's answer (access with the
// effective ids) and, in addition, the file or folder must carry at least one write
// permission bit: a file nobody may write is read-only, as a read-only file is, for
// the superuser too, whom the kernel's answer would let through.
#include "platform/Files.h"

class PosixFiles final : public Files {
public:
    std::optional<std::string> followLinks(const std::string& path) override;
    FileFacts inspect(const std::string& path) override;
    bool mayWrite(const std::string& path) override;
    int openLocked(const std::string& path) override;
    int createLocked(const std::string& path) override;
    std::optional<TemporaryFile> createBeside(const std::string& path) override;
    bool truncate(int handle) override;
    std::size_t write(int handle, ByteView bytes) override;
    FileStep takeOver(int handle, const FileFacts& facts) override;
    bool sync(int handle) override;
    bool close(int handle) override;
    FileStep rename(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;
};
