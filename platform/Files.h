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
    // A new, empty file in the same folder as path, under a name of its own.
    virtual std::optional<TemporaryFile> createBeside(const std::string& path) = 0;
    // Writes the bytes; returns how many were written before a failure stopped it.
    virtual std::size_t write(int handle, ByteView bytes) = 0;
    // Gives the file the permissions (and, where allowed, the owner) described.
    virtual bool takeOver(int handle, const FileFacts& facts) = 0;
    virtual bool sync(int handle) = 0;
    virtual bool close(int handle) = 0;
    // Puts from in the place of to, in one step.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual bool remove(const std::string& path) = 0;
};
