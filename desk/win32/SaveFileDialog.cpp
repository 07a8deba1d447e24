/*
 * Shows the save-file dialog for a SaveFileRequest: the request's code page 936 texts become
 * UTF-16, the proposed name is copied into a zero-filled wide file buffer, and an OPENFILENAMEW is
 * filled and passed to the given dialog call. After OK the chosen path and bare name are turned
 * back into code page 936 and copied into the request's fixed buffers. A path that cannot be
 * turned back or does not fit brings a warning and the dialog opens again, until a usable name is
 * chosen or the user cancels.
 */
#include "desk/win32/SaveFileDialog.h"

#include "desk/win32/MainWindow.h"
#include "desk/win32/Cp936.h"

#include <commdlg.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

constexpr wchar_t refusedName[] = L"\u8fd9\u4e2a\u6587\u4ef6\u540d\u65e0\u6cd5\u4f7f\u7528\uff0c"
                                  L"\u8bf7\u6362\u4e00\u4e2a\u3002"; // 这个文件名无法使用，请换一个。

std::wstring optionalWide(const std::optional<std::string>& text) {
    return text ? wideFromCp936(*text) : std::wstring();
}

// An absent text gives null so the dialog uses its own default; a present one, even empty, points
// into the wide copy, which must outlive the dialog call.
const wchar_t* orNull(const std::optional<std::string>& text, const std::wstring& wide) {
    return text ? wide.c_str() : nullptr;
}

// Stops at the first NUL or at size, so a buffer filled to its end without a NUL still yields at
// most size bytes.
std::string bufferText(const char* buffer, std::size_t size) {
    return std::string(buffer, strnlen(buffer, size));
}

// Centres the dialog over its owner once it is laid out.
UINT_PTR CALLBACK centringHook(HWND hook, UINT message, WPARAM, LPARAM lParam) {
    // CDN_INITDONE arrives once the dialog is laid out; the hook window is a child of the dialog,
    // so its parent is the dialog itself.
    if (message != WM_NOTIFY || reinterpret_cast<NMHDR*>(lParam)->code != CDN_INITDONE) return 0;
    const HWND dialog = GetParent(hook);
    const HWND owner = GetWindow(dialog, GW_OWNER);
    RECT own{}, over{};
    if (!owner || !GetWindowRect(dialog, &own) || !GetWindowRect(owner, &over)) return 0;
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    // Centres by the midpoints: an owner spanning 100 to 500 and a dialog 200 wide give a left
    // edge of (100 + 500 - 200) / 2 = 200.
    SetWindowPos(dialog, nullptr, (over.left + over.right - width) / 2,
                 (over.top + over.bottom - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

// Copies text and its NUL into buffer; false when it does not fit.
template <std::size_t size>
bool copyInto(std::array<char, size>& buffer, const std::string& text) {
    // Room for the NUL is required: a 260-byte buffer takes at most 259 bytes of text.
    if (text.size() + 1 > size) return false;
    std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
    return true;
}

// The 32-bit structure of 76 bytes is the one without the fields later versions added.
static_assert(sizeof(void*) != 4 || offsetof(OPENFILENAMEW, pvReserved) == saveFileRequestSize);

} // namespace

DWORD dialogStructSize(std::uint32_t requested) {
    return requested == saveFileRequestSize ? OPENFILENAME_SIZE_VERSION_400W : sizeof(OPENFILENAMEW);
}

bool getSaveFileName(SaveFileRequest& request, MainWindow* owner) {
    return getSaveFileName(request, owner ? owner->handle() : nullptr, GetSaveFileNameW);
}

bool getSaveFileName(SaveFileRequest& request, HWND owner, SaveDialogCall showDialog) {
    std::wstring filter = optionalWide(request.filter);
    filter.append(2, L'\0'); // the list ends with an empty entry whatever the bytes held
    const std::wstring initialDir = optionalWide(request.initialDir);
    const std::wstring title = optionalWide(request.title);
    const std::wstring extension = optionalWide(request.defaultExtension);
    std::vector<wchar_t> file(fileBufferSize, L'\0');
    std::vector<wchar_t> fileTitle(fileTitleBufferSize, L'\0');
    const std::wstring proposed = wideFromCp936(bufferText(request.file.data(), request.file.size()));
    // At most size minus one characters are copied, so the zero-filled buffer always keeps a final
    // NUL.
    std::copy_n(proposed.begin(), std::min(proposed.size(), file.size() - 1), file.begin());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = dialogStructSize(request.structSize);
    dialog.hwndOwner = owner;
    dialog.hInstance = GetModuleHandleW(nullptr);
    dialog.lpstrFilter = request.filter ? filter.c_str() : nullptr;
    dialog.nFilterIndex = request.filterIndex;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrFileTitle = fileTitle.data();
    dialog.nMaxFileTitle = static_cast<DWORD>(fileTitle.size());
    dialog.lpstrInitialDir = orNull(request.initialDir, initialDir);
    dialog.lpstrTitle = orNull(request.title, title);
    dialog.lpstrDefExt = orNull(request.defaultExtension, extension);
    dialog.Flags = request.flags;
    // Without that flag lpfnHook stays null and the dialog opens where the platform places it.
    if (request.flags & ofnEnableHook) dialog.lpfnHook = centringHook;

    for (;;) {
        if (!showDialog(&dialog)) return false;
        const std::optional<std::string> path = cp936FromWide(file.data());
        if (path && copyInto(request.file, *path)) {
            const std::optional<std::string> bare = cp936FromWide(fileTitle.data());
            // A bare name that cannot be turned back or does not fit leaves the title buffer all
            // zeros, yet the call still succeeds.
            if (!bare || !copyInto(request.fileTitle, *bare)) request.fileTitle.fill('\0');
            request.filterIndex = dialog.nFilterIndex;
            return true;
        }
        // The warning carries the request's title when one was given, else the platform's default
        // caption.
        MessageBoxW(dialog.hwndOwner, refusedName, title.empty() ? nullptr : title.c_str(),
                    MB_OK | MB_ICONWARNING);
    }
}
