// bench_download_client: downloads one address with downloadBytes, in this process,
// as the program does, and reports what it took.
//   bench_download_client ADDRESS [REPEATS]
// Prints "load_seconds=S", the time the internet layer takes to load libcurl (once per
// process, at the program's first lookup; curl's own time_total leaves out its start
// too), then one line per download: "bytes=N seconds=S", then "maxrss_kb=K" (the peak
// resident size of the whole process, from getrusage).
#include "lookup/DownloadBytes.h"
#include "desk/qt/CurlLibrary.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_download_client ADDRESS [REPEATS]\n");
        return 2;
    }
    const int repeats = argc == 3 ? std::atoi(argv[2]) : 1;
    const auto loadStart = std::chrono::steady_clock::now();
    if (internet::loadCurl() == nullptr) {
        std::fprintf(stderr, "libcurl could not be loaded\n");
        return 1;
    }
    const std::chrono::duration<double> load = std::chrono::steady_clock::now() - loadStart;
    std::printf("load_seconds=%.6f\n", load.count());
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const ByteBlock body = downloadBytes(argv[1]);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("bytes=%zu seconds=%.6f\n", body.size(), took.count());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("maxrss_kb=%ld\n", usage.ru_maxrss);
    return 0;
}
