#include "save/WriteBytesToFile.h"

namespace {

bool writeAll(int handle, std::span<const ByteView> blocks, Files& files) {
    for (const ByteView block : blocks) {
        if (!block.empty() && files.write(handle, block) != block.size())
            return false;
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A device or pipe: opened for writing and written, nothing to replace.
bool writeInPlace(const std::string& target, std::span<const ByteView> blocks, Files& files) {
    if (!files.mayWrite(target))
        return false;
    const int handle = files.openLocked(target);
    if (handle < 0)
        return false;
    const bool written = writeAll(handle, blocks, files);
    return files.close(handle) && written;
}

// A regular file or none yet: the new content goes in beside it and takes its place.
bool replaceFile(const std::string& target, const FileFacts& facts,
                 std::span<const ByteView> blocks, Files& files) {
    const bool exists = facts.kind == FileFacts::Kind::Regular;
    if (exists && !files.mayWrite(target))
        return false;
    if (!files.mayWrite(folderOf(target)))
        return false;
    const int guard = exists ? files.openLocked(target) : -1;
    if (exists && guard < 0)
        return false;

    bool saved = false;
    if (const std::optional<TemporaryFile> temporary = files.createBeside(target)) {
        saved = writeAll(temporary->handle, blocks, files) &&
                (!exists || files.takeOver(temporary->handle, facts)) &&
                files.sync(temporary->handle);
        saved = files.close(temporary->handle) && saved;
        saved = saved && files.rename(temporary->path, target);
        if (!saved)
            files.remove(temporary->path);
    }
    if (guard >= 0)
        files.close(guard);
    return saved;
}

} // namespace

bool writeBytesToFile(const std::string& path, std::span<const ByteView> blocks, Files& files) {
    if (path.empty())
        return false;
    const std::optional<std::string> target = files.followLinks(path);
    if (!target)
        return false;
    const FileFacts facts = files.inspect(*target);
    switch (facts.kind) {
    case FileFacts::Kind::Missing:
    case FileFacts::Kind::Regular:
        return replaceFile(*target, facts, blocks, files);
    case FileFacts::Kind::Other:
        return writeInPlace(*target, blocks, files);
    case FileFacts::Kind::Folder:
    case FileFacts::Kind::Unreachable:
        break;
    }
    return false;
}
