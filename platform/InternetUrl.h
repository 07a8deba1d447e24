#pragma once
// The address calls of the internet layer, over libcurl's URL parser: the
// canonical form of an address (never escaping anything) and its split into parts.
#include "platform/InternetApi.h"

#include <cstdint>

namespace internet {

std::uint32_t canonicalizeUrlText(const char* url, char* buffer, std::uint32_t& length,
                                  std::uint32_t flags);

std::uint32_t crackUrlText(const char* url, std::uint32_t urlLength, UrlComponents& parts);

}  // namespace internet
