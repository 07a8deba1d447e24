#pragma once
// The shell on a freedesktop system: addresses are opened with xdg-open; the browser
// registered for web pages is the default application for text/html (xdg-mime), its
// command line taken from the Exec line of its desktop entry. Programs are started
// detached. The show command has no counterpart here and is not used.
#include "platform/Shell.h"

namespace shell {

class XdgShell : public Shell {
public:
    bool openAddress(const std::string& address, int showCommand) override;
    std::optional<std::string> registeredBrowserCommand() override;
    bool startCommandLine(const std::string& commandLine, int showCommand) override;
};

} // namespace shell
