/*
 * Provides cp936(), which turns a UTF-8 string into the code page 936 bytes the program holds, so
 * tests can compare byte for byte. There is one definition for each platform, and both throw
 * std::runtime_error when the text cannot be converted.
 */
#pragma once
// UTF-8 texts of the tests as the code page 936 bytes the program holds (glibc iconv;
// on Windows the system's own conversion, through UTF-16).
#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <stdexcept>
#include <string>
#include <string_view>

#if defined(_WIN32)
// Each UTF-8 byte gives at most one UTF-16 unit, so a wide buffer of utf8.size() units is always
// long enough.
inline std::string cp936(std::string_view utf8) {
    const int length = static_cast<int>(utf8.size());
    std::wstring wide(utf8.size(), L'\0');
    const int wideLength =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), length);
    // Empty input converts to length 0 without error, so only non-empty input that yields nothing
    // counts as invalid UTF-8.
    if (length > 0 && wideLength <= 0)
        throw std::runtime_error("not UTF-8");
    // A code page 936 character takes one or two bytes, so twice the input length plus a little is
    // always enough room.
    std::string out(utf8.size() * 2 + 4, '\0');
    BOOL lost = FALSE;
    // `lost` is set when a character has no code page 936 form and the default character would
    // stand in for it; that case is refused below.
    const int outLength = WideCharToMultiByte(936, 0, wide.data(), wideLength, out.data(),
                                              static_cast<int>(out.size()), nullptr, &lost);
    if (wideLength > 0 && (outLength <= 0 || lost))
        throw std::runtime_error("not convertible");
    out.resize(static_cast<std::size_t>(outLength));
    return out;
}
#else
inline std::string cp936(std::string_view utf8) {
    iconv_t convert = iconv_open("CP936", "UTF-8");
    // iconv_open reports failure by returning (iconv_t)-1, not null.
    if (convert == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no CP936 in iconv");
    // The input is copied because iconv advances a non-const char** through it.
    std::string in(utf8);
    std::string out(in.size() * 2 + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = in.size();
    std::size_t toLeft = out.size();
    // iconv returns (size_t)-1 on an invalid or incomplete sequence, or when the output runs out
    // of room.
    const std::size_t result = iconv(convert, &from, &fromLeft, &to, &toLeft);
    iconv_close(convert);
    if (result == static_cast<std::size_t>(-1))
        throw std::runtime_error("not convertible");
    // `toLeft` is the unused tail of `out`, so what remains after the resize is exactly the
    // converted bytes.
    out.resize(out.size() - toLeft);
    return out;
}
#endif
