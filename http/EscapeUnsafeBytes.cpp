/*
 * Percent-escapes request-line text one byte at a time, using uppercase hex digits.
 */
#include "http/EscapeUnsafeBytes.h"

namespace internet {

std::string escapeUnsafeBytes(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // For example, a space gives %20, a tab gives %09 and 0x7F gives %7F.
        if (byte <= 0x20 || byte == 0x7F) {
            escaped += '%';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0x0F];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace internet
