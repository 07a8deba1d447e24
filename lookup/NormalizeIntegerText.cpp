#include "lookup/NormalizeIntegerText.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {
bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Leading white space, an optional sign, then digits, accumulated in 64-bit
// two's-complement arithmetic that wraps on overflow (unsigned arithmetic wraps the same way).
int64_t leadingInteger(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && isWhiteSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    uint64_t value = 0;
    for (; at < text.size() && isDigit(text[at]); ++at)
        value = value * 10 + static_cast<uint64_t>(text[at] - '0');
    if (negative) value = 0 - value;
    return static_cast<int64_t>(value);
}
}  // namespace

std::string normalizeIntegerText(std::string_view text) {
    const int64_t value = std::clamp<int64_t>(leadingInteger(text),
                                              std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max());
    if (value == 0) return {};
    return std::to_string(value);
}
