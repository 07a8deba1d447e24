#pragma once
// The address calls each internet client supplies: the canonical form of an address
// (never escaping anything), its split into parts, and the resolution of a reference
// against an absolute address.
#include "platform/InternetApi.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace internet {

std::uint32_t canonicalizeUrlText(const char* url, char* buffer, std::uint32_t& length,
                                  std::uint32_t flags);

std::uint32_t crackUrlText(const char* url, std::uint32_t urlLength, UrlComponents& parts);

// An absolute address as a request needs it. The host keeps its brackets when it is
// an IPv6 literal; the port is the scheme's default when the address names none.
struct AddressParts {
    std::string scheme;  // lower case
    std::string host;
    std::uint16_t port = 0;
    std::string pathWithQuery;  // without any fragment
};

// reference resolved against base (an absolute address) the way a browser resolves a
// link: an absolute reference stands alone, a relative one ("/x", "x", "?q", "//h/x")
// takes what it lacks from base; an empty one is base itself. Nothing when either
// cannot be parsed.
std::optional<AddressParts> resolveAddress(const std::string& base, std::string_view reference);

}  // namespace internet
