#pragma once
// The rest of an open stream as one string of bytes.
#include <cstddef>
#include <fstream>
#include <string>

inline std::string readAll(std::ifstream& in) {
    std::string text;
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    return text;
}
