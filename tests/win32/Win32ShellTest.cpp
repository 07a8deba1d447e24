// The Windows shell and clock under Wine: the browser registered for web pages read
// from the registry (set here in the test run's own prefix), the fallback started
// through it, and the local clock against GetLocalTime.
#include "desk/win32/Cp936.h"
#include "desk/win32/Win32Shell.h"
#include "platform/LocalClock.h"
#include "ui/OpenLink.h"
#include "tests/win32/ReadAll.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

namespace {

// Creates or opens a key under HKEY_CLASSES_ROOT and sets its default value; the byte count
// includes the terminating null that REG_SZ data carries, and the key is closed whether or not the
// set succeeds.
bool setClassDefault(const std::wstring& key, const std::wstring& value) {
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const bool set = RegSetValueExW(opened, nullptr, 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return set;
}

// GetTempPathW's result ends in a backslash, so file names are appended directly; on failure the
// zeroed buffer gives an empty string.
std::wstring tempFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    return temp;
}

// Polls every 100 ms for about 30 s and waits for a newline, because the file can exist before the
// script has finished writing it; a timeout gives the empty string so the caller's comparison
// fails.
std::string waitForFile(const std::wstring& path) {
    for (int tries = 0; tries < 300; ++tries) {
        std::ifstream in(path.c_str(), std::ios::binary);
        const std::string text = readAll(in);
        if (text.find('\n') != std::string::npos)
            return text;
        Sleep(100);
    }
    return {};
}

TEST(Win32Shell, TheRegisteredBrowserStartsWithTheAddressWhenTheShellCannotOpenIt) {
    const std::wstring folder = tempFolder();
    const std::wstring record = folder + L"tavimor-opened-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    const std::wstring script = folder + L"tavimor-browser.cmd";
    {
        std::ofstream out(script.c_str(), std::ios::binary | std::ios::trunc);
        // The script echoes its first argument with quotes removed into the record; echo ends the
        // line with CR LF, hence the expected address plus "\r\n".
        out << "@echo %~1>\"" << *cp936FromWide(record) << "\"\r\n";
    }
    ASSERT_TRUE(setClassDefault(L".htm", L"TavimorTestPage"));
    ASSERT_TRUE(setClassDefault(L"TavimorTestPage\\shell\\open\\command",
                                L"\"" + script + L"\" \"%1\""));
    Win32Shell shell;
    const std::optional<std::string> registered = shell.registeredBrowserCommand();
    ASSERT_TRUE(registered.has_value());
    // The command comes back as code page 936 text exactly as stored, with "%1" not yet replaced.
    EXPECT_EQ(*registered, "\"" + *cp936FromWide(script) + "\" \"%1\"");

    // An address no program is associated with: ShellExecuteW fails, the fallback runs.
    const std::string address = "tavimor-none:page";
    LinkSettings link;
    link.webAddress = address;
    EXPECT_TRUE(openLink(link, shell, shell::showNormal));
    EXPECT_EQ(waitForFile(record), address + "\r\n");
    DeleteFileW(record.c_str());
    DeleteFileW(script.c_str());
}

TEST(Win32Shell, AMissingProgramIsNotStarted) {
    Win32Shell shell;
    EXPECT_FALSE(shell.startCommandLine("C:\\no-such-folder\\no-such-program.exe x", shell::showNormal));
    EXPECT_FALSE(shell.startCommandLine("", shell::showNormal));
}

TEST(Win32LocalClock, ReadsTheLocalTimeToTheSecond) {
    SYSTEMTIME before{};
    SYSTEMTIME after{};
    DateTime now;
    // Read again when the second turned between the three readings.
    for (int tries = 0; tries < 5; ++tries) {
        GetLocalTime(&before);
        now = currentDateTime();
        GetLocalTime(&after);
        if (before.wSecond == after.wSecond)
            break;
    }
    EXPECT_EQ(now, (DateTime{after.wYear, after.wMonth, after.wDay, after.wHour, after.wMinute,
                             after.wSecond}));
}

}  // namespace
