#pragma once
// Reading the freedesktop desktop entry of the browser registered for web pages, and
// the command lines built from it. Plain C++, no Qt.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The Exec value of the file's [Desktop Entry] group, its string escapes (\s \n \t \r \\)
// undone; nothing when the group has no Exec key.
std::optional<std::string> desktopEntryExec(std::string_view fileText);

// The Exec value as a command line whose argument placeholder is "%1": the first of the
// field codes %u %U %f %F becomes "%1", "%%" a single "%", and the other field codes go.
std::string withPlaceholder(std::string_view exec);

// The words of a command line: separated by spaces and tabs; inside double quotes a
// backslash takes the next character as it is. Nothing when a quote is left open.
std::optional<std::vector<std::string>> splitCommandLine(std::string_view commandLine);

// Where a desktop entry of the given id may be, in the order the lookup tries them:
// $XDG_DATA_HOME (else $HOME/.local/share), then each of $XDG_DATA_DIRS (else
// /usr/local/share and /usr/share), each followed by "/applications/" and the id.
std::vector<std::string> desktopEntryPlaces(std::string_view desktopId);

} // namespace shell
