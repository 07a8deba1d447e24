/*
 * Maps requests on the current service's two hosts to the picture they ask for. tunnelHostOf
 * decides from a CONNECT target which host a tunnel serves. parseCurrentTarget then splits the
 * inner request's target into path and query and hands them to the parser for that host.
 */
#include "standin/CurrentService.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace standin {

namespace {

constexpr std::string_view tlsPort = ":443";

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

// The value of the first parameter called name in a query ("a=1&nk=7" -> "7").
std::string parameter(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        // The '=' must follow the name at once, so "nkx=1" and a bare "nk" do not match, while
        // "nk=" matches with an empty value; values are returned without percent-decoding.
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
            return std::string(pair.substr(name.size() + 1));
        }
    }
    return {};
}

PictureQuery avatarQuery(std::string_view path, std::string_view query) {
    PictureQuery picture;
    // Only the exact path "/g" asks for a picture; "/g/" does not.
    picture.isPicture = path == "/g";
    if (picture.isPicture) picture.uin = parameter(query, "nk");
    return picture;
}

// "/gh/N/N/SIZE" or "/gh/N/N/SIZE/": the same non-empty N twice and a non-empty SIZE.
PictureQuery groupQuery(std::string_view path) {
    PictureQuery picture;
    constexpr std::string_view prefix = "/gh/";
    if (!path.starts_with(prefix)) return picture;
    std::string_view rest = path.substr(prefix.size());
    // Only one trailing slash is dropped: "/gh/42/42/640/" leaves "42/42/640", which splits into
    // 42, 42 and 640 with nothing left over, giving uin "42".
    if (rest.ends_with('/')) rest.remove_suffix(1);
    std::array<std::string_view, 3> parts{};
    for (std::string_view& part : parts) {
        const std::size_t slash = rest.find('/');
        part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty()) return picture;
    }
    // Leftover text, as in "/gh/42/42/640/x", or two different numbers, as in "/gh/42/43/640",
    // means no picture.
    if (!rest.empty() || parts[0] != parts[1]) return picture;
    picture.isPicture = true;
    picture.uin = std::string(parts[0]);
    return picture;
}

}  // namespace

std::optional<std::string> tunnelHostOf(std::string_view connectTarget) {
    const std::string lower = lowerCase(connectTarget);
    for (std::string_view host : {avatarHost, groupHost}) {
        // The exact length leaves no room between host and port, so avatarHost followed by ":4430"
        // fails, while the same target in capitals passes after lowering.
        if (lower.size() == host.size() + tlsPort.size() && lower.starts_with(host) && lower.ends_with(tlsPort)) {
            return std::string(host);
        }
    }
    return std::nullopt;
}

PictureQuery parseCurrentTarget(std::string_view host, std::string_view target) {
    // The fragment is cut before the '?' is looked for, so a '?' inside a fragment never starts
    // the query.
    target = target.substr(0, target.find('#'));
    const std::size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    const std::string_view query = question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
    if (host == avatarHost) return avatarQuery(path, query);
    if (host == groupHost) return groupQuery(path);
    return {};
}

}  // namespace standin
