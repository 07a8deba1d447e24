/*
 * Converts between code page 936 bytes and UTF-16 with the Windows conversion functions. Each
 * conversion sizes its output with a first call and fills it with a second.
 */
#include "desk/win32/Cp936.h"

#include <windows.h>

#include <climits>

namespace {
constexpr UINT chineseCodePage = 936;
}

std::wstring wideFromCp936(std::string_view bytes) {
    // Empty input, input too long for an int, or input that cannot be converted all give an empty
    // string.
    if (bytes.empty() || bytes.size() > INT_MAX) return {};
    const int length = static_cast<int>(bytes.size());
    const int wideLength = MultiByteToWideChar(chineseCodePage, 0, bytes.data(), length, nullptr, 0);
    if (wideLength <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(chineseCodePage, 0, bytes.data(), length, wide.data(), wideLength);
    return wide;
}

std::optional<std::string> cp936FromWide(std::wstring_view text) {
    if (text.empty()) return std::string();
    // Bounded so that the byte count, at most two bytes for each UTF-16 unit in this code page,
    // fits an int.
    if (text.size() > INT_MAX / 2) return std::nullopt;
    const int length = static_cast<int>(text.size());
    BOOL lost = FALSE;
    const int byteLength = WideCharToMultiByte(chineseCodePage, 0, text.data(), length, nullptr, 0,
                                               nullptr, &lost);
    // lost is set when a character had to be replaced, and that text is refused rather than
    // returned altered.
    if (byteLength <= 0 || lost) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(byteLength), '\0');
    WideCharToMultiByte(chineseCodePage, 0, text.data(), length, bytes.data(), byteLength, nullptr,
                        nullptr);
    return bytes;
}
