/*
 * Decides whether a redirect answer may be followed and builds the next absolute address from it.
 * RedirectChain counts the hops and drops the login once a hop leaves the first host and port.
 */
#include "http/EscapeUnsafeBytes.h"
#include "http/InternetRedirect.h"

#include "http/HeaderText.h"
#include "platform/InternetUrl.h"

namespace internet {

bool isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<RedirectTarget> redirectTarget(const std::string& current,
                                             std::string_view location) {
    location = trimmed(location);
    if (location.empty())
        return std::nullopt;
    // from is the current address itself, used for the scheme, host and port checks.
    const auto from = resolveAddress(current, "");
    const auto to = resolveAddress(current, location);
    if (!from || !to || to->scheme != from->scheme)
        return std::nullopt;
    RedirectTarget target;
    target.url = to->scheme + "://" + to->host + ":" + std::to_string(to->port) +
                 escapeUnsafeBytes(to->pathWithQuery);
    if (target.url.size() > longestRedirectAddress)
        return std::nullopt;
    target.sameOrigin = sameNameNoCase(to->host, from->host) && to->port == from->port;
    return target;
}

} // namespace internet

namespace internet {

std::optional<std::string> RedirectChain::follow(std::string_view location) {
    if (hopCount >= maxRedirects)
        return std::nullopt;
    auto target = redirectTarget(current, location);
    if (!target)
        return std::nullopt;
    ++hopCount;
    loginKept = loginKept && target->sameOrigin;
    current = std::move(target->url);
    return current;
}

} // namespace internet
