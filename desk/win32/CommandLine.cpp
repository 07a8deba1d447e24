#include "desk/win32/CommandLine.h"

#include "desk/win32/Cp936.h"
#include "lookup/ProgramOptions.h"
#include "platform/MessageBox.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* usageTitle = "Tavimor - usage";
constexpr const char* errorTitle = "Tavimor - command line";
constexpr int exitError = 2;

struct LocalFreer {
    void operator()(LPWSTR* block) const { LocalFree(block); }
};

// The arguments after the program's name, split as the C runtime splits them, in code
// page 936; nothing when one holds a character that code page has no bytes for.
std::optional<std::vector<std::string>> commandArguments() {
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalFreer> words(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> arguments;
    for (int at = 1; words && at < count; ++at) {
        auto argument = cp936FromWide(words.get()[at]);
        if (!argument)
            return std::nullopt;
        arguments.push_back(std::move(*argument));
    }
    return arguments;
}

// The variable's value in code page 936, or nothing when it is not set. A value that
// code page cannot hold becomes "?", which names no service.
std::optional<std::string> serviceVariableValue() {
    const std::wstring name = wideFromCp936(serviceVariable);
    const DWORD needed = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (needed == 0)
        return std::nullopt;
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), needed);
    if (length == 0 || length >= needed)
        return std::nullopt;
    value.resize(length);
    return cp936FromWide(value).value_or("?");
}

// Writes text to the console of the program this one was started from, when there is
// one (a command prompt); false when there is none (a shortcut, Explorer, Wine started
// from a Unix shell), and nothing was written.
bool writeToParentConsole(const std::string& text) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    bool written = false;
    if (console != INVALID_HANDLE_VALUE) {
        const std::wstring wide = wideFromCp936("\r\n" + text);
        DWORD count = 0;
        written = WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &count, nullptr) != FALSE;
        CloseHandle(console);
    }
    FreeConsole();
    return written;
}

}  // namespace

std::optional<int> applyCommandLine() {
    const auto showError = [](const std::string& error) {
        showMessageBox(error + "\n\n" + programUsage(), errorTitle, MB_OK | MB_ICONERROR | MB_TASKMODAL);
    };
    const auto arguments = commandArguments();
    if (!arguments) {
        showError("an option holds a character that is not in code page 936");
        return exitError;
    }
    const auto variable = serviceVariableValue();
    return takeProgramOptions(*arguments, variable ? variable->c_str() : nullptr,
                              OptionsOutput{
                                  .showError = showError,
                                  .showUsage = [] {
                                      if (!writeToParentConsole(programUsage()))
                                          showMessageBox(programUsage(), usageTitle,
                                                         MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
                                  },
                              });
}
