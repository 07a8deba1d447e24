/*
 * Looks up header values and builds the line shown in the log for a parsed request.
 */
#include "standin/LoggedRequest.h"

#include <algorithm>
#include <cctype>

namespace standin {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<std::string> LoggedRequest::header(std::string_view name) const {
    for (const std::string& line : headers) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Names match case-insensitively after spaces and tabs are trimmed. Lines without a colon
        // are skipped and the first match wins: "host :  a.test " looked up as "Host" gives
        // "a.test".
        if (equalsIgnoringCase(trimmed(std::string_view(line).substr(0, colon)), name)) {
            return std::string(trimmed(std::string_view(line).substr(colon + 1)));
        }
    }
    return std::nullopt;
}

std::string LoggedRequest::shownLine() const {
    if (tunnelHost.empty()) return requestLine;
    // A tunnelled request with no method, or whose target is not a path, keeps its raw line behind
    // the bracketed https host.
    if (method.empty() || !target.starts_with('/')) return "[https://" + tunnelHost + "] " + requestLine;
    return method + " https://" + tunnelHost + target + " " + version;
}

}  // namespace standin
