// resolveAddress over WinINet, for the redirect rule the Windows layer shares with the
// Linux one: InternetCombineUrlA resolves the reference, InternetCrackUrlA splits the
// result.
#include "platform/InternetUrl.h"
#include "http/HeaderText.h"

#include <windows.h>
#include <wininet.h>


namespace internet {
namespace {

// Resolves reference against base; an empty reference gives base back without asking WinINet. The
// first buffer holds both texts plus 16 bytes. A buffer that is too small gets one retry at the
// length WinINet reports. ICU_NO_ENCODE leaves the characters as they came.
std::optional<std::string> combined(const std::string& base, std::string_view reference) {
    if (reference.empty())
        return base;
    const std::string relative(reference);
    std::string text(base.size() + relative.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD length = static_cast<DWORD>(text.size());
        if (InternetCombineUrlA(base.c_str(), relative.c_str(), text.data(), &length, ICU_NO_ENCODE)) {
            text.resize(length);
            return text;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            return std::nullopt;
        text.assign(length + 1, '\0');
    }
    return std::nullopt;
}

// False when the address names a port past 65535, which the split would wrap.
bool portFits(std::string_view address) {
    const auto schemeEnd = address.find("://");
    if (schemeEnd == std::string_view::npos)
        return true;
    std::string_view authority = address.substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // The authority runs from after "://" to the first '/', '?' or '#', and anything up to its
    // last '@' is dropped.
    authority = authority.substr(authority.rfind('@') == std::string_view::npos ? 0 : authority.rfind('@') + 1);
    const auto hostEnd = authority.rfind(']');
    // The port colon is looked for only after a closing ']', so an IPv6 literal's own colons are
    // passed over: "[::1]:70000" fails, while "[::1]" and an empty port pass.
    const auto colon = authority.find(':', hostEnd == std::string_view::npos ? 0 : hostEnd);
    if (colon == std::string_view::npos)
        return true;
    unsigned long value = 0;
    for (const char c : authority.substr(colon + 1)) {
        // Checking after each digit stops a long run of digits before the value could overflow.
        if (c < '0' || c > '9' || (value = value * 10 + static_cast<unsigned long>(c - '0')) > 65535)
            return false;
    }
    return true;
}

}  // namespace

std::optional<AddressParts> resolveAddress(const std::string& base, std::string_view reference) {
    const auto address = combined(base, reference);
    if (!address || !portFits(*address))
        return std::nullopt;
    // Lengths of 1 with no buffers: the split points into the address.
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
    // A result with no scheme, no host or port 0 is refused.
    if (!InternetCrackUrlA(address->c_str(), 0, 0, &parts) || parts.lpszScheme == nullptr ||
        parts.lpszHostName == nullptr ||
        parts.dwHostNameLength == 0 || parts.nPort == 0)
        return std::nullopt;
    AddressParts resolved;
    resolved.scheme = internet::lowerCase(std::string(parts.lpszScheme, parts.dwSchemeLength));
    resolved.host = std::string(parts.lpszHostName, parts.dwHostNameLength);
    resolved.port = parts.nPort;
    if (parts.lpszUrlPath != nullptr)
        resolved.pathWithQuery.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    if (parts.lpszExtraInfo != nullptr)
        resolved.pathWithQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    resolved.pathWithQuery = resolved.pathWithQuery.substr(0, resolved.pathWithQuery.find('#'));
    if (resolved.pathWithQuery.empty() || resolved.pathWithQuery.front() != '/')
        resolved.pathWithQuery.insert(0, "/");
    return resolved;
}

}  // namespace internet
