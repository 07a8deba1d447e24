#pragma once
// The escape of request-line text: spaces and control bytes as %XX, every other byte
// (0x80 and above included) as it is. Both internet clients and the redirect rule use it.
#include <string>
#include <string_view>

namespace internet {

std::string escapeUnsafeBytes(std::string_view text);

}  // namespace internet
