#pragma once
// Win32Shell: the shell on Windows. An address opens with ShellExecuteW; the browser
// registered for web pages is the command of the class that HKEY_CLASSES_ROOT\.htm
// names (its shell\open\command); a command line starts with CreateProcessW. Texts
// are code page 936 and become UTF-16 at these calls, so they are right on a Windows
// of any code page.
#include "platform/Shell.h"

class Win32Shell final : public shell::Shell {
public:
    bool openAddress(const std::string& address, int showCommand) override;
    std::optional<std::string> registeredBrowserCommand() override;
    bool startCommandLine(const std::string& commandLine, int showCommand) override;
};
