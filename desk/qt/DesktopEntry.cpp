/*
 * Reads a freedesktop desktop entry and builds a command from it. It finds the Exec value of the
 * [Desktop Entry] group, turns its first file or URL field code into a %1 placeholder, splits a
 * command line into words, and lists the files where an entry with a given id may be found. The
 * functions share no state, and each output is a plain string or list that can feed the next step.
 */
#include "desk/qt/DesktopEntry.h"

#include <cstdlib>

namespace shell {
namespace {
// Spaces, tabs and carriage returns are cut from both ends, so the "\r" of a CRLF file never
// reaches a key or value; a line of only these gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string unescaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        // Any other escaped character stands for itself: a doubled backslash gives one backslash,
        // and backslash-q gives q.
        default:
            text += value[i];
            break;
        }
    }
    return text;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
} // namespace

std::optional<std::string> desktopEntryExec(std::string_view fileText) {
    bool inEntry = false;
    while (!fileText.empty()) {
        const auto end = fileText.find('\n');
        const std::string_view line = trimmed(fileText.substr(0, end));
        fileText = end == std::string_view::npos ? std::string_view() : fileText.substr(end + 1);
        // Only the exact "[Desktop Entry]" header turns inEntry on, so Exec keys in any other
        // group are skipped.
        if (line.starts_with('[')) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        // This is a prefix test: "ExecX=..." passes here, but it fails below because no '='
        // follows the four letters; "Exec = a" is accepted.
        if (!inEntry || !line.starts_with("Exec"))
            continue;
        const std::string_view rest = trimmed(line.substr(4));
        // The first Exec line that matches wins, and later ones are never read.
        if (rest.starts_with('='))
            return unescaped(trimmed(rest.substr(1)));
    }
    return std::nullopt;
}

std::string withPlaceholder(std::string_view exec) {
    std::string command;
    bool placed = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] != '%' || i + 1 == exec.size()) {
            command += exec[i];
            continue;
        }
        // For example, "app %U --new %f" becomes "app %1 --new ": only the first of %u %U %f %F
        // becomes %1, and every other code, such as %i or a second %f, is dropped along with its
        // percent sign.
        const char code = exec[++i];
        if (code == '%') {
            command += '%';
        } else if (!placed && (code == 'u' || code == 'U' || code == 'f' || code == 'F')) {
            command += "%1";
            placed = true;
        }
    }
    return command;
}

std::optional<std::vector<std::string>> splitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < commandLine.size()) {
                word += commandLine[++i];
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            // A quote opens inside a word and joins onto its text: a"b c"d gives the single word
            // "ab cd", and "" on its own gives an empty word.
            if (c == '"')
                quoted = true;
            else
                word += c;
        }
    }
    // A quote left open rejects the whole line, because there is no way to tell where the word
    // ends.
    if (quoted)
        return std::nullopt;
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::vector<std::string> desktopEntryPlaces(std::string_view desktopId) {
    std::vector<std::string> folders;
    std::string dataHome = environment("XDG_DATA_HOME");
    // HOME is read only when XDG_DATA_HOME is unset or empty; if both are missing, the user's own
    // folder is left out.
    if (dataHome.empty() && !environment("HOME").empty())
        dataHome = environment("HOME") + "/.local/share";
    if (!dataHome.empty())
        folders.push_back(dataHome);
    std::string dataDirs = environment("XDG_DATA_DIRS");
    if (dataDirs.empty())
        dataDirs = "/usr/local/share:/usr/share";
    std::string_view rest = dataDirs;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // Empty parts, from doubled or trailing colons, are skipped.
        if (!folder.empty())
            folders.emplace_back(folder);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    std::vector<std::string> places;
    for (std::string& folder : folders) {
        // One trailing slash is removed, so "/usr/share/" and "/usr/share" give the same place.
        if (folder.ends_with('/'))
            folder.pop_back();
        places.push_back(folder + "/applications/" + std::string(desktopId));
    }
    return places;
}

} // namespace shell
