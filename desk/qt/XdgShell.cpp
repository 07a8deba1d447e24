/*
 * Opens addresses and starts command lines as detached programs. It finds the default browser's
 * command by asking xdg-mime for the text/html handler and reading that handler's desktop entry.
 */
#include "desk/qt/XdgShell.h"

#include "desk/qt/DesktopEntry.h"
#include "desk/qt/ProcessStart.h"

#include <fstream>

namespace shell {
namespace {
// Desktop entries and xdg-mime's answer are small; more than this is not one.
constexpr std::size_t desktopEntryLimit = 64 * 1024;
constexpr std::size_t desktopIdLimit = 1024;

std::optional<std::string> defaultWebPageEntry() {
    std::optional<std::string> answer =
        runForOutput({"xdg-mime", "query", "default", "text/html"}, desktopIdLimit);
    if (!answer)
        return std::nullopt;
    // Only the first line of the answer is taken as the id.
    const auto end = answer->find_first_of("\r\n");
    std::string id = answer->substr(0, end);
    // An id names a file in an applications folder, never a path.
    if (id.empty() || id.find('/') != std::string::npos || !id.ends_with(".desktop"))
        return std::nullopt;
    return id;
}

std::optional<std::string> readSmallFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text;
    // One byte over the limit is requested, so a file that fills it is known to be too large and
    // is refused.
    text.resize(desktopEntryLimit + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > desktopEntryLimit)
        return std::nullopt;
    return text;
}
} // namespace

bool XdgShell::openAddress(const std::string& address, int) {
    return startDetached({"xdg-open", address});
}

std::optional<std::string> XdgShell::registeredBrowserCommand() {
    const std::optional<std::string> id = defaultWebPageEntry();
    if (!id)
        return std::nullopt;
    // The first readable entry decides: when it has no usable Exec line, the search stops instead
    // of trying later places.
    for (const std::string& place : desktopEntryPlaces(*id)) {
        const std::optional<std::string> entry = readSmallFile(place);
        if (!entry)
            continue;
        const std::optional<std::string> exec = desktopEntryExec(*entry);
        if (!exec)
            return std::nullopt;
        return withPlaceholder(*exec);
    }
    return std::nullopt;
}

// The int argument is unused here, as in openAddress; lines that cannot be split, or that yield no
// words, give false.
bool XdgShell::startCommandLine(const std::string& commandLine, int) {
    const std::optional<std::vector<std::string>> words = splitCommandLine(commandLine);
    return words && !words->empty() && startDetached(*words);
}

Shell& systemShell() {
    static XdgShell shell;
    return shell;
}

} // namespace shell
