#pragma once
// Shell: what opening an address needs of the system. Each call does what the Windows
// call of the same purpose does for the link label: open an address with the user's
// handler for it, read the command line of the browser registered for web pages, and
// start a command line. Texts are code page 936 bytes and pass through unchanged.
#include <optional>
#include <string>

namespace shell {

// The show command for a started program's window (the plain "show").
inline constexpr int showNormal = 5;

class Shell {
public:
    virtual ~Shell() = default;

    // Opens the address with the handler the user has for it. True when a program was
    // started for it.
    virtual bool openAddress(const std::string& address, int showCommand) = 0;

    // The command line of the browser registered for web pages, its argument placeholder
    // written "%1"; nothing when no browser is registered or it cannot be read.
    virtual std::optional<std::string> registeredBrowserCommand() = 0;

    // Starts a command line: the program and its arguments, separated by spaces. True
    // when the program was started. The program runs on its own and is not waited for.
    virtual bool startCommandLine(const std::string& commandLine, int showCommand) = 0;
};

// The one shell of the process, the desk's own.
Shell& systemShell();

} // namespace shell
