/*
 * Implements the file functions over POSIX calls: following symbolic links by hand, reading a
 * path's kind, permission bits and owner, and opening or creating files with O_NOFOLLOW under a
 * non-blocking exclusive flock. createBeside, write, takeOver, sync, close and rename together let
 * a file be written under a random name in the target's folder and then renamed over the target.
 * rename also syncs the folder afterwards. Errors from fchown, fchmod and rename are sorted into
 * Refused or Failed by errno.
 */
#include "desk/qt/PosixFiles.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// followLinks tries maxLinksFollowed + 1 times, so a chain of 40 links resolves, while 41 links or
// a cycle gives nullopt.
constexpr int maxLinksFollowed = 40;
constexpr int maxNameTries = 100;

// Everything up to and including the last slash: "a/b.png" gives "a/", a bare "b.png" gives "".
std::string folderPrefix(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::optional<std::string> readLink(const std::string& path) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    // readlink adds no terminator and cuts long targets silently, so a length that fills the
    // buffer is refused as possibly cut, and so is an empty or failed read.
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return target;
}

std::string randomSuffix() {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    // sizeof counts the terminating null, so the highest index is sizeof - 2, the last of the 36
    // letters.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string suffix(8, 'x');
    for (char& letter : suffix)
        letter = letters[pick(source)];
    return suffix;
}

// What the file system or the user's rights refuse, as against a failing disk.
FileStep refusedOrFailed(int error) {
    switch (error) {
    case EPERM:
    case EACCES:
    case EXDEV:
    case EBUSY:
    case EINVAL:
    case ENOSYS:
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
        return FileStep::Refused;
    default:
        return FileStep::Failed;
    }
}

// Another holder's lock makes this close the handle and return -1, the same value as a failed
// open, which passes through unchanged.
int lockOrClose(int handle) {
    if (handle >= 0 && ::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        ::close(handle);
        return -1;
    }
    return handle;
}

void syncFolderOf(const std::string& path) {
    const std::string prefix = folderPrefix(path);
    const int folder =
        ::open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

} // namespace

std::optional<std::string> PosixFiles::followLinks(const std::string& path) {
    std::string current = path;
    for (int followed = 0; followed <= maxLinksFollowed; ++followed) {
        struct stat facts {};
        if (::lstat(current.c_str(), &facts) != 0 || !S_ISLNK(facts.st_mode))
            return current;
        const std::optional<std::string> target = readLink(current);
        if (!target)
            return std::nullopt;
        // target is never empty here, because readLink refuses length 0. A relative target is
        // taken from the link's folder: "d/l" pointing to "x" gives "d/x".
        current = target->front() == '/' ? *target : folderPrefix(current) + *target;
    }
    return std::nullopt;
}

FileFacts PosixFiles::inspect(const std::string& path) {
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0)
        return {errno == ENOENT ? FileFacts::Kind::Missing : FileFacts::Kind::Unreachable};
    FileFacts::Kind kind = FileFacts::Kind::Other;
    if (S_ISREG(facts.st_mode))
        kind = FileFacts::Kind::Regular;
    if (S_ISDIR(facts.st_mode))
        kind = FileFacts::Kind::Folder;
    // Only permission, set-id and sticky bits are kept: 0100644 gives 0644.
    return {kind, facts.st_mode & 07777u, facts.st_uid, facts.st_gid};
}

bool PosixFiles::mayWrite(const std::string& path) {
    struct stat facts {};
    return ::stat(path.c_str(), &facts) == 0 && (facts.st_mode & 0222u) != 0 &&
           ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

int PosixFiles::openLocked(const std::string& path) {
    // Non-blocking, so a pipe nobody reads refuses instead of hanging the program.
    return lockOrClose(
        ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
}

int PosixFiles::createLocked(const std::string& path) {
    return lockOrClose(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
}

std::optional<TemporaryFile> PosixFiles::createBeside(const std::string& path) {
    const std::string prefix = folderPrefix(path) + ".tavimor-save-";
    for (int tries = 0; tries < maxNameTries; ++tries) {
        std::string name = prefix + randomSuffix();
        const int handle =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (handle >= 0) {
            if (::flock(handle, LOCK_EX | LOCK_NB) == 0)
                return TemporaryFile{handle, std::move(name)};
            ::close(handle);
            ::unlink(name.c_str());
            return std::nullopt;
        }
        // Only a name already taken leads to another try.
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

bool PosixFiles::truncate(int handle) {
    // ftruncate leaves the offset where it was; without the lseek, the next write would leave a
    // gap of zero bytes before it.
    return ::ftruncate(handle, 0) == 0 && ::lseek(handle, 0, SEEK_SET) == 0;
}

std::size_t PosixFiles::write(int handle, ByteView bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // A short return tells the caller the write stopped: EINTR retries, while 0 or any other
        // error ends the loop.
        const ssize_t step = ::write(handle, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            break;
        written += static_cast<std::size_t>(step);
    }
    return written;
}

FileStep PosixFiles::takeOver(int handle, const FileFacts& facts) {
    struct stat now {};
    if (::fstat(handle, &now) != 0)
        return FileStep::Failed;
    // Owner first: changing it clears the set-id bits, which the mode then restores.
    // Only the superuser may give a file away, and others only to a group of their own.
    const bool givenAway = now.st_uid != facts.owner || now.st_gid != facts.group;
    // Skipping fchown when owner and group already match keeps a user saving their own file from
    // being refused.
    if (givenAway && ::fchown(handle, facts.owner, facts.group) != 0)
        return refusedOrFailed(errno);
    // The mode is set after any change of owner, because that change may have cleared the set-id
    // bits.
    if ((givenAway || (now.st_mode & 07777u) != facts.mode) && ::fchmod(handle, facts.mode) != 0)
        return refusedOrFailed(errno);
    return FileStep::Done;
}

bool PosixFiles::sync(int handle) {
    return ::fsync(handle) == 0;
}

bool PosixFiles::close(int handle) {
    return ::close(handle) == 0;
}

FileStep PosixFiles::rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return refusedOrFailed(errno);
    syncFolderOf(to);
    return FileStep::Done;
}

bool PosixFiles::remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}
