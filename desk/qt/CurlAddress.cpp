/*
 * Implements the address functions of platform/InternetUrl.h on libcurl's URL API, which is loaded
 * at run time. Each call parses into a fresh handle that UrlDeleter frees, reads parts back
 * through partOf, and maps them into the caller's structures. resolveAddress joins a reference to
 * a base, canonicalizeUrlText rewrites a whole address into a caller's buffer, and crackUrlText
 * splits one into components. Failures come back as InternetUrl.h error codes, and a missing or
 * bad scheme is told apart from other parse errors.
 */
#include "platform/InternetUrl.h"

#include "desk/qt/CurlLibrary.h"
#include "http/HeaderText.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace internet {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl().urlCleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Any scheme is taken (the caller decides which it serves); spaces and bytes of
// 0x80 and above stay as they are, and so do escape sequences already present.
constexpr unsigned parseFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE;

// An empty address handle; none when libcurl cannot be loaded.
UrlHandle newUrl() { return UrlHandle(loadCurl() ? curl().url() : nullptr); }

// Only a missing or bad scheme counts as an unrecognized scheme; every other libcurl code counts
// as an invalid address.
std::uint32_t errorFor(CURLUcode code) {
    switch (code) {
    case CURLUE_BAD_SCHEME:
    case CURLUE_NO_SCHEME:
        return errorUnrecognizedScheme;
    default:
        return errorInvalidUrl;
    }
}

// One part of a parsed address, or nothing when the address has none.
std::optional<std::string> partOf(CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    // libcurl hands back a string it allocated itself. It is copied and then released with
    // libcurl's own free before returning.
    if (curl().urlGet(url, part, &text, flags) != CURLUE_OK || text == nullptr)
        return std::nullopt;
    std::string result(text);
    curl().free(text);
    return result;
}

// Copies text into part's buffer when asked for; false when it does not fit.
bool fill(UrlPart& part, const std::string& text) {
    if (part.buffer == nullptr)
        return true;
    // The terminating zero needs a byte too, so a capacity of 5 holds at most 4 characters. The
    // recorded length excludes the zero.
    if (text.size() + 1 > part.capacity)
        return false;
    std::memcpy(part.buffer, text.data(), text.size());
    part.buffer[text.size()] = '\0';
    part.length = static_cast<std::uint32_t>(text.size());
    return true;
}

Scheme schemeOf(const std::string& name) {
    if (name == "http")
        return Scheme::Http;
    if (name == "https")
        return Scheme::Https;
    return Scheme::Other;
}

std::string withoutBrackets(std::string host) {
    // libcurl gives an IPv6 host in brackets; the components carry it bare, so "[::1]" becomes
    // "::1".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

std::optional<std::uint16_t> portOf(CURLU* url) {
    // CURLU_DEFAULT_PORT supplies the scheme's default port when none is written. A scheme with no
    // default has no port part, and that is reported as 0, not as a failure.
    const auto text = partOf(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!text)
        return std::uint16_t{0};
    unsigned long value = 0;
    // The value is checked after each digit, so "70000" fails as soon as it passes 65535, and a
    // long run of digits never overflows.
    for (char c : *text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(c - '0');
        if (value > 65535)
            return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// The path with its query and fragment, as the address has them.
std::string pathWithExtra(CURLU* url) {
    std::string path = partOf(url, CURLUPART_PATH).value_or("/");
    if (const auto query = partOf(url, CURLUPART_QUERY))
        path += "?" + *query;
    if (const auto fragment = partOf(url, CURLUPART_FRAGMENT))
        path += "#" + *fragment;
    return path;
}

}  // namespace

std::optional<AddressParts> resolveAddress(const std::string& base, std::string_view reference) {
    UrlHandle parsed = newUrl();
    if (!parsed || curl().urlSet(parsed.get(), CURLUPART_URL, base.c_str(), parseFlags) != CURLUE_OK)
        return std::nullopt;
    // A handle that holds an address resolves a relative one against it.
    const std::string text(reference);
    // An empty reference leaves the base address as it is.
    if (!text.empty() && curl().urlSet(parsed.get(), CURLUPART_URL, text.c_str(), parseFlags) != CURLUE_OK)
        return std::nullopt;
    const auto scheme = partOf(parsed.get(), CURLUPART_SCHEME);
    const auto host = partOf(parsed.get(), CURLUPART_HOST);
    const auto port = portOf(parsed.get());  // 0: a scheme without a default port
    // An address without a host, or without a usable port (0 when the scheme has no default),
    // gives nothing.
    if (!scheme || !host || host->empty() || !port || *port == 0)
        return std::nullopt;
    AddressParts parts;
    parts.scheme = internet::lowerCase(*scheme);
    parts.host = *host;
    parts.port = *port;
    // Unlike the cracked path, the fragment is left out here: only the path and query go into the
    // request.
    parts.pathWithQuery = partOf(parsed.get(), CURLUPART_PATH).value_or("/");
    if (const auto query = partOf(parsed.get(), CURLUPART_QUERY))
        parts.pathWithQuery += "?" + *query;
    return parts;
}

std::uint32_t canonicalizeUrlText(const char* url, char* buffer, std::uint32_t& length,
                                  std::uint32_t flags) {
    if (url == nullptr || buffer == nullptr)
        return errorInvalidUrl;
    UrlHandle parsed = newUrl();
    if (!parsed)
        return errorInvalidUrl;
    // With canonicalizeNoEncode, characters stay unescaped; otherwise libcurl percent-encodes what
    // needs it while parsing.
    const unsigned encode = (flags & canonicalizeNoEncode) ? 0 : CURLU_URLENCODE;
    if (const CURLUcode code = curl().urlSet(parsed.get(), CURLUPART_URL, url, parseFlags | encode))
        return errorFor(code);
    const auto canonical = partOf(parsed.get(), CURLUPART_URL);
    if (!canonical)
        return errorInvalidUrl;
    // When the buffer is too short, length becomes the size needed including the terminating zero.
    // On success, length is the text's size without it.
    if (canonical->size() + 1 > length) {
        length = static_cast<std::uint32_t>(canonical->size() + 1);
        return errorInsufficientBuffer;
    }
    std::memcpy(buffer, canonical->c_str(), canonical->size() + 1);
    length = static_cast<std::uint32_t>(canonical->size());
    return errorNone;
}

std::uint32_t crackUrlText(const char* url, std::uint32_t urlLength, UrlComponents& parts) {
    if (url == nullptr)
        return errorInvalidUrl;
    // A length of 0 means the text is zero-terminated.
    const std::string text = urlLength == 0 ? std::string(url) : std::string(url, urlLength);
    UrlHandle parsed = newUrl();
    if (!parsed)
        return errorInvalidUrl;
    if (const CURLUcode code = curl().urlSet(parsed.get(), CURLUPART_URL, text.c_str(), parseFlags))
        return errorFor(code);
    const auto port = portOf(parsed.get());
    if (!port)
        return errorInvalidUrl;
    // Components are filled in order and the fill stops at the first one that does not fit. Scheme
    // and port are set only when all of them fit.
    const bool fits =
        fill(parts.hostName, withoutBrackets(partOf(parsed.get(), CURLUPART_HOST).value_or(""))) &&
        fill(parts.userName, partOf(parsed.get(), CURLUPART_USER).value_or("")) &&
        fill(parts.password, partOf(parsed.get(), CURLUPART_PASSWORD).value_or("")) &&
        fill(parts.urlPath, pathWithExtra(parsed.get()));
    if (!fits)
        return errorInsufficientBuffer;
    parts.scheme = schemeOf(partOf(parsed.get(), CURLUPART_SCHEME).value_or(""));
    parts.port = *port;
    return errorNone;
}

}  // namespace internet
