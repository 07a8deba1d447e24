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

// Writes through a handle of the target itself and closes it. A failure part way
// leaves what was written: the cost of a target nothing can be put beside.
bool writeThrough(int handle, std::span<const ByteView> blocks, Files& files) {
    const bool written = writeAll(handle, blocks, files) && files.sync(handle);
    return files.close(handle) && written;
}

// A device or pipe: opened for writing and written, nothing to replace or flush.
bool writeDevice(const std::string& target, std::span<const ByteView> blocks, Files& files) {
    if (!files.mayWrite(target))
        return false;
    const int handle = files.openLocked(target);
    if (handle < 0)
        return false;
    const bool written = writeAll(handle, blocks, files);
    return files.close(handle) && written;
}

// The new content in a file of its own beside the target, flushed and put in its
// place. Refused: the folder or file system does not allow this way, and the target
// may still be written in place. Failed: it was allowed and did not work. Either way
// the target is as it was and no other file is left.
FileStep replaceBeside(const std::string& target, const FileFacts* existing,
                       std::span<const ByteView> blocks, Files& files) {
    const std::optional<TemporaryFile> temporary = files.createBeside(target);
    if (!temporary)
        return FileStep::Refused;
    const int handle = temporary->handle;
    FileStep step = writeAll(handle, blocks, files) ? FileStep::Done : FileStep::Failed;
    if (step == FileStep::Done && existing != nullptr)
        step = files.takeOver(handle, *existing);
    if (step == FileStep::Done && !files.sync(handle))
        step = FileStep::Failed;
    if (!files.close(handle) && step == FileStep::Done)
        step = FileStep::Failed;
    if (step == FileStep::Done)
        step = files.rename(temporary->path, target);
    if (step != FileStep::Done)
        files.remove(temporary->path);
    return step;
}

// An existing regular file, held under its lock for the whole save so that it is cut
// only once the write can start and no other saver writes between.
bool replaceExisting(const std::string& target, const FileFacts& facts,
                     std::span<const ByteView> blocks, Files& files) {
    if (!files.mayWrite(target))
        return false;
    const int handle = files.openLocked(target);
    if (handle < 0)
        return false;
    const FileStep step = files.mayWrite(folderOf(target))
                              ? replaceBeside(target, &facts, blocks, files)
                              : FileStep::Refused;
    if (step == FileStep::Refused && files.truncate(handle))
        return writeThrough(handle, blocks, files);
    files.close(handle);
    return step == FileStep::Done;
}

// No file yet: made beside and renamed, or else created under its name and removed
// again when it cannot be written whole.
bool createNew(const std::string& target, std::span<const ByteView> blocks, Files& files) {
    if (!files.mayWrite(folderOf(target)))
        return false;
    const FileStep step = replaceBeside(target, nullptr, blocks, files);
    if (step != FileStep::Refused)
        return step == FileStep::Done;
    const int handle = files.createLocked(target);
    if (handle < 0)
        return false;
    if (writeThrough(handle, blocks, files))
        return true;
    files.remove(target);
    return false;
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
        return createNew(*target, blocks, files);
    case FileFacts::Kind::Regular:
        return replaceExisting(*target, facts, blocks, files);
    case FileFacts::Kind::Other:
        return writeDevice(*target, blocks, files);
    case FileFacts::Kind::Folder:
    case FileFacts::Kind::Unreachable:
        break;
    }
    return false;
}
