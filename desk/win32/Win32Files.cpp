#include "desk/win32/Win32Files.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <random>

namespace {

constexpr UINT chineseCodePage = 936;
constexpr int maxNameTries = 16;

// The UTF-16 name of a code page 936 path; nothing when the bytes are no 936 text.
std::optional<std::wstring> widePath(const std::string& path) {
    if (path.empty() || path.size() > INT_MAX)
        return std::nullopt;
    const int length = static_cast<int>(path.size());
    const int wideLength =
        MultiByteToWideChar(chineseCodePage, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
    if (wideLength <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(chineseCodePage, MB_ERR_INVALID_CHARS, path.data(), length, wide.data(),
                        wideLength);
    return wide;
}

// The path up to and with its last separator, stepping by 936 characters so that a
// trail byte 0x5C is not taken for a backslash; empty for a bare name.
std::string folderPrefix(const std::string& path) {
    std::size_t end = 0;
    for (std::size_t at = 0; at < path.size(); ++at) {
        const auto byte = static_cast<unsigned char>(path[at]);
        if (byte >= 0x81 && byte <= 0xFE && at + 1 < path.size())
            ++at;  // a lead byte: the next byte belongs to it
        else if (byte == '\\' || byte == '/' || (byte == ':' && at == 1))
            end = at + 1;
    }
    return path.substr(0, end);
}

std::string randomSuffix() {
    static constexpr char digits[] = "0123456789abcdef";
    std::random_device device;
    std::string suffix;
    for (int i = 0; i < 12; ++i)
        suffix += digits[device() % 16];
    return suffix;
}

FileStep refusedOrFailed(DWORD error) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
        return FileStep::Refused;
    default:
        return FileStep::Failed;
    }
}

HANDLE openForWriting(const std::wstring& path, DWORD creation) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, creation, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

bool samePath(const std::wstring& a, const std::wstring& b) {
    return a.size() <= INT_MAX && b.size() <= INT_MAX &&
           CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

Win32Files::~Win32Files() {
    for (const auto& [number, held] : handles) {
        if (held.handle != INVALID_HANDLE_VALUE)
            CloseHandle(held.handle);
    }
}

int Win32Files::adopt(void* handle, std::wstring path) {
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    if (++lastHandle < 0)
        lastHandle = 0;
    handles[lastHandle] = Held{handle, std::move(path)};
    return lastHandle;
}

void* Win32Files::find(int handle) const {
    const auto found = handles.find(handle);
    return found == handles.end() ? INVALID_HANDLE_VALUE : found->second.handle;
}

std::optional<std::string> Win32Files::followLinks(const std::string& path) {
    // Windows shortcuts are files of their own; a name is saved under as it is.
    if (!widePath(path))
        return std::nullopt;
    return path;
}

FileFacts Win32Files::inspect(const std::string& path) {
    const auto wide = widePath(path);
    if (!wide)
        return {FileFacts::Kind::Unreachable};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return {missing ? FileFacts::Kind::Missing : FileFacts::Kind::Unreachable};
    }
    FileFacts facts;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        facts.kind = FileFacts::Kind::Folder;
    else if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
        facts.kind = FileFacts::Kind::Other;
    else
        facts.kind = FileFacts::Kind::Regular;
    facts.mode = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444u : 0666u;
    return facts;
}

bool Win32Files::mayWrite(const std::string& path) {
    const auto wide = widePath(path);
    if (!wide)
        return false;
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    // A folder's read-only mark means nothing to Windows (it marks special folders);
    // whether it takes a new file is answered when one is created.
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) || !(attributes & FILE_ATTRIBUTE_READONLY);
}

int Win32Files::openLocked(const std::string& path) {
    auto wide = widePath(path);
    if (!wide)
        return -1;
    HANDLE handle = openForWriting(*wide, OPEN_EXISTING);
    return adopt(handle, std::move(*wide));
}

int Win32Files::createLocked(const std::string& path) {
    auto wide = widePath(path);
    if (!wide)
        return -1;
    HANDLE handle = openForWriting(*wide, CREATE_NEW);
    return adopt(handle, std::move(*wide));
}

std::optional<TemporaryFile> Win32Files::createBeside(const std::string& path) {
    const std::string prefix = folderPrefix(path) + ".tavimor-save-";
    for (int tries = 0; tries < maxNameTries; ++tries) {
        std::string name = prefix + randomSuffix() + ".tmp";
        auto wide = widePath(name);
        if (!wide)
            return std::nullopt;
        HANDLE handle = openForWriting(*wide, CREATE_NEW);
        if (handle != INVALID_HANDLE_VALUE)
            return TemporaryFile{adopt(handle, std::move(*wide)), std::move(name)};
        if (GetLastError() != ERROR_FILE_EXISTS)
            return std::nullopt;
    }
    return std::nullopt;
}

bool Win32Files::truncate(int handle) {
    HANDLE file = find(handle);
    return file != INVALID_HANDLE_VALUE && SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN) &&
           SetEndOfFile(file);
}

std::size_t Win32Files::write(int handle, ByteView bytes) {
    HANDLE file = find(handle);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    constexpr std::size_t largestWrite = std::size_t{1} << 30;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t step = std::min(bytes.size() - written, largestWrite);
        DWORD count = 0;
        if (!WriteFile(file, bytes.data() + written, static_cast<DWORD>(step), &count, nullptr) ||
            count == 0)
            break;
        written += count;
    }
    return written;
}

FileStep Win32Files::takeOver(int handle, const FileFacts&) {
    // ReplaceFileW carries the target's attributes and security over to the new file.
    return find(handle) != INVALID_HANDLE_VALUE ? FileStep::Done : FileStep::Failed;
}

bool Win32Files::sync(int handle) {
    HANDLE file = find(handle);
    return file != INVALID_HANDLE_VALUE && FlushFileBuffers(file);
}

bool Win32Files::close(int handle) {
    const auto found = handles.find(handle);
    if (found == handles.end())
        return false;
    const bool closed = found->second.handle == INVALID_HANDLE_VALUE || CloseHandle(found->second.handle);
    handles.erase(found);
    return closed;
}

// Closes the handles held on path, so that Windows lets the file be replaced.
void Win32Files::letGo(const std::wstring& path) {
    for (auto& [number, held] : handles) {
        if (held.handle != INVALID_HANDLE_VALUE && samePath(held.path, path)) {
            CloseHandle(held.handle);
            held.handle = INVALID_HANDLE_VALUE;
        }
    }
}

// Opens again what letGo closed; a file that cannot be opened stays without a handle,
// and every later step on it fails.
void Win32Files::takeBack(const std::wstring& path) {
    for (auto& [number, held] : handles) {
        if (held.handle == INVALID_HANDLE_VALUE && samePath(held.path, path))
            held.handle = openForWriting(held.path, OPEN_EXISTING);
    }
}

FileStep Win32Files::replace(const std::wstring& from, const std::wstring& to) {
    letGo(to);
    if (ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr))
        return FileStep::Done;  // the handles let go stay closed: they named the old file
    const DWORD error = GetLastError();
    // The target is gone and the new file still has its own name: finish the move.
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT && GetFileAttributesW(to.c_str()) == INVALID_FILE_ATTRIBUTES &&
        MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return FileStep::Done;
    takeBack(to);
    return refusedOrFailed(error);
}

FileStep Win32Files::rename(const std::string& from, const std::string& to) {
    const auto wideFrom = widePath(from);
    const auto wideTo = widePath(to);
    if (!wideFrom || !wideTo)
        return FileStep::Refused;
    if (GetFileAttributesW(wideTo->c_str()) != INVALID_FILE_ATTRIBUTES)
        return replace(*wideFrom, *wideTo);
    if (MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return FileStep::Done;
    return refusedOrFailed(GetLastError());
}

bool Win32Files::remove(const std::string& path) {
    const auto wide = widePath(path);
    return wide && DeleteFileW(wide->c_str());
}
