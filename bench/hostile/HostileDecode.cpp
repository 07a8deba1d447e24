// Decodes one picture file as the picture box would, then prints one line:
//   <file> <decoded WxH | failed> <peak resident MiB> <CPU seconds> <wall seconds>
//   hostile_decode <file>
// Run one process per file, so that the peak memory is that file's alone.
#include "picture/decode/DecodeStill.h"
#include "picture/decode/Recognition.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: hostile_decode <file>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const ByteBlock bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto start = std::chrono::steady_clock::now();
    const auto picture = decodeStillPicture(recognizePictureFormat(bytes), bytes);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char result[64];
    if (picture)
        std::snprintf(result, sizeof result, "decoded %dx%d", picture->width, picture->height);
    else
        std::snprintf(result, sizeof result, "failed");
    std::printf("%s\t%s\t%.1f\t%.3f\t%.3f\n", argv[1], result,
                static_cast<double>(usage.ru_maxrss) / 1024.0,
                seconds(usage.ru_utime) + seconds(usage.ru_stime), wall.count());
    return 0;
}
