#pragma once
// Following a redirect answer: which answers count as one, and where the next hop
// goes. The layer follows 301, 302, 303, 307 and 308 answers that carry a Location,
// as a GET through the same proxy settings, for at most maxRedirects hops.
//
// Only a target of the same scheme is followed (http to http, https to https): the
// proxy a request goes through is chosen by its scheme, so a change of scheme would
// leave the proxy the caller set up, and a secure request must not fall back to a
// plain one. Other schemes (file:, ftp: and so on) are never followed.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace internet {

inline constexpr int maxRedirects = 5;

// The longest address the layer follows, as long as the address a caller may pass.
inline constexpr std::size_t longestRedirectAddress = 2083;

bool isRedirectStatus(long status);

struct RedirectTarget {
    std::string url;         // absolute, ready for libcurl (spaces and control bytes escaped)
    bool sameOrigin = false; // same scheme, host and port as the address it came from
};

// location resolved against current (an absolute address), when it may be followed;
// nothing when it cannot be parsed, names another scheme or is too long.
std::optional<RedirectTarget> redirectTarget(const std::string& current, std::string_view location);

// The hops of one request, as both internet layers follow them: from the address the
// request was made for, each Location taken in turn, at most maxRedirects of them. The
// address's login goes with the request until the first hop to another host or port,
// and never again after it, even on a hop back.
class RedirectChain {
public:
    explicit RedirectChain(std::string firstAddress) : current(std::move(firstAddress)) {}

    // The next hop's absolute address; nothing when the chain ends here (too many
    // hops, or a target redirectTarget refuses), and the chain then stays as it was.
    std::optional<std::string> follow(std::string_view location);

    const std::string& address() const { return current; }
    int hops() const { return hopCount; }
    bool keepsLogin() const { return loginKept; }

private:
    std::string current;
    int hopCount = 0;
    bool loginKept = true;
};

} // namespace internet
