/*
 * Carries the shell's three requests to Windows. Text arrives in code page 936 and is widened to
 * UTF-16 before ShellExecuteW or CreateProcessW sees it. The browser command takes two registry
 * reads: first the class that .htm names, then that class's shell\open\command. The command is
 * narrowed back to code page 936. systemShell hands every caller the same function-static
 * Win32Shell.
 */
#include "desk/win32/Win32Shell.h"

#include "desk/win32/Cp936.h"

#include <windows.h>

#include <shellapi.h>

#include <vector>

namespace {

// The default value of a key under HKEY_CLASSES_ROOT, a text; REG_EXPAND_SZ values
// have their %VARIABLES% expanded, as the shell does before it starts the command.
std::optional<std::wstring> classDefault(const std::wstring& keyName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    // A first query with no buffer yields only the value's type and its size in bytes.
    DWORD size = 0;
    std::optional<std::wstring> value;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // One element more than the stored size, never written, keeps the text NUL-ended even when
        // the stored value lacks its NUL: 10 bytes give 6 elements, of which 10 bytes are offered.
        std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD bytes = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
        if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                             &bytes) == ERROR_SUCCESS)
            value = std::wstring(buffer.data());
    }
    RegCloseKey(key);
    if (value && type == REG_EXPAND_SZ) {
        const DWORD needed = ExpandEnvironmentStringsW(value->c_str(), nullptr, 0);
        std::vector<wchar_t> expanded(needed + 1, L'\0');
        // Zero from either call means the expansion failed, and the whole value is dropped rather
        // than returned unexpanded.
        if (needed == 0 || ExpandEnvironmentStringsW(value->c_str(), expanded.data(), needed) == 0)
            return std::nullopt;
        value = std::wstring(expanded.data());
    }
    return value;
}

}  // namespace

bool Win32Shell::openAddress(const std::string& address, int showCommand) {
    const std::wstring file = wideFromCp936(address);
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, showCommand);
    // ShellExecuteW reports success as a value above 32; anything at or below it is an error.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

std::optional<std::string> Win32Shell::registeredBrowserCommand() {
    const std::optional<std::wstring> pageClass = classDefault(L".htm");
    if (!pageClass || pageClass->empty())
        return std::nullopt;
    const std::optional<std::wstring> command = classDefault(*pageClass + L"\\shell\\open\\command");
    if (!command)
        return std::nullopt;
    return cp936FromWide(*command);
}

bool Win32Shell::startCommandLine(const std::string& commandLine, int showCommand) {
    std::wstring line = wideFromCp936(commandLine);
    if (line.empty())
        return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets the writable local copy.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

shell::Shell& shell::systemShell() {
    static Win32Shell shell;
    return shell;
}
