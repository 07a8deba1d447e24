#pragma once
// UTF-8 texts of the tests as the code page 936 bytes the program holds (glibc iconv).
#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>

inline std::string cp936(std::string_view utf8) {
    iconv_t convert = iconv_open("CP936", "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no CP936 in iconv");
    std::string in(utf8);
    std::string out(in.size() * 2 + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = in.size();
    std::size_t toLeft = out.size();
    const std::size_t result = iconv(convert, &from, &fromLeft, &to, &toLeft);
    iconv_close(convert);
    if (result == static_cast<std::size_t>(-1))
        throw std::runtime_error("not convertible");
    out.resize(out.size() - toLeft);
    return out;
}
