#pragma once
// writeBytesToFile: creates or replaces the file at path with the blocks, one after
// the other. True when everything was written and the file closed.
//
// The new content is written to a file of its own beside the target, flushed to the
// disk and then renamed into place, so a failed save (a full disk, a failed close)
// leaves the old file as it was and no other file behind. Where that way is refused
// but the target itself may be written (a folder that takes no new file, a rename or
// a change of owner or permissions the folder or file system refuses), the target is
// cut and written in place under its lock, as opening it for writing would: it keeps
// its owner and permissions, and a failure part way leaves what was written.
// What opening the target for writing would refuse is refused here: an empty path,
// a folder, a file the user may not write, a new file in a folder the user may not
// write, a file another saver holds locked. A symbolic link is written through to the file it names, and the new
// content is made beside that file, on its file system; an existing file keeps its
// permissions, owner and group. A device or pipe holds nothing that could be
// destroyed: it is written in place.
#include "bytes/ByteBlock.h"
#include "platform/Files.h"

#include <initializer_list>
#include <span>
#include <string>

bool writeBytesToFile(const std::string& path, std::span<const ByteView> blocks, Files& files);

inline bool writeBytesToFile(const std::string& path, std::initializer_list<ByteView> blocks,
                             Files& files) {
    return writeBytesToFile(path, std::span<const ByteView>(blocks.begin(), blocks.size()), files);
}
