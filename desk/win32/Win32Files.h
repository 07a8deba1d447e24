#pragma once
// Win32Files: the file functions over the Windows file calls. Paths are the program's
// code page 936 texts, turned into UTF-16 for the W calls, so a name reads the same
// on a Windows of any code page; bytes that are no 936 text name no file. Handles are
// small numbers naming the Windows handles held here.
//
// The lock is the handle's own: a file is opened for writing with no sharing, so no
// other opener gets in while it is held. A new file is put in place with MoveFileExW,
// a replaced one with ReplaceFileW, which keeps the target's attributes, security
// and creation time (so takeOver has nothing left to do). Since Windows does not
// replace a file that is open, the handle held on the target is closed just before
// the replace and opened again should the replace not happen. A step is refused, not
// failed, when Windows answers that the user, the folder or the volume does not
// allow it (access denied, a sharing or lock violation, write protection, another
// volume, not supported).
#include "platform/Files.h"

#include <map>
#include <string>

class Win32Files final : public Files {
public:
    Win32Files() = default;
    ~Win32Files() override;
    Win32Files(const Win32Files&) = delete;
    Win32Files& operator=(const Win32Files&) = delete;

    std::size_t openHandleCount() const { return handles.size(); }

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

private:
    struct Held {
        void* handle;       // HANDLE; INVALID_HANDLE_VALUE while let go for a replace
        std::wstring path;  // the name it was opened under
    };

    int adopt(void* handle, std::wstring path);
    void* find(int handle) const;
    void letGo(const std::wstring& path);
    void takeBack(const std::wstring& path);
    FileStep replace(const std::wstring& from, const std::wstring& to);

    int lastHandle = 0;
    std::map<int, Held> handles;
};
