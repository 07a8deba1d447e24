#pragma once
// Files: the file functions a save is written against. Paths are names as the file
// system takes them; handles are descriptors of the layer, -1 being no handle.
#include "bytes/ByteBlock.h"

#include <cstddef>
#include <optional>
#include <string>

struct FileFacts {
    enum class Kind { Missing, Regular, Folder, Other, Unreachable };
    Kind kind = Kind::Missing;
    unsigned mode = 0; // permission bits of an existing file
    unsigned owner = 0;
    unsigned group = 0;
};

struct TemporaryFile {
    int handle = -1;
    std::string path;
};

// How a step that another way could stand in for went: Refused when the file system
// or the user's rights do not allow it (nothing was changed), Failed when it was
// allowed but did not work (the disk, the device).
enum class FileStep { Done, Refused, Failed };

class Files {
public:
    virtual ~Files() = default;

    // The path with symbolic links of its last part followed to the name they end in
    // (which may not exist yet); nothing when the links loop or cannot be read.
    virtual std::optional<std::string> followLinks(const std::string& path) = 0;
    virtual FileFacts inspect(const std::string& path) = 0;
    // Whether the user may write this file or create files in this folder.
    virtual bool mayWrite(const std::string& path) = 0;
    // Opens an existing file for writing without changing it and takes the exclusive
    // lock on it; -1 when refused or when another holder has it.
    virtual int openLocked(const std::string& path) = 0;
    // Creates the file under exactly this name, refused when something has the name,
    // and takes the exclusive lock on it; -1 when refused.
    virtual int createLocked(const std::string& path) = 0;
    // A new, empty file in the same folder as path, under a name of its own.
    virtual std::optional<TemporaryFile> createBeside(const std::string& path) = 0;
    // Cuts a file open for writing to no bytes; the next write starts at its beginning.
    virtual bool truncate(int handle) = 0;
    // Writes the bytes; returns how many were written before a failure stopped it.
    virtual std::size_t write(int handle, ByteView bytes) = 0;
    // Gives the file exactly the permissions, owner and group described.
    virtual FileStep takeOver(int handle, const FileFacts& facts) = 0;
    virtual bool sync(int handle) = 0;
    virtual bool close(int handle) = 0;
    // Puts from in the place of to, in one step.
    virtual FileStep rename(const std::string& from, const std::string& to) = 0;
    virtual bool remove(const std::string& path) = 0;
};
