// bench_wininet_download: downloads one address with downloadBytes over WinINet, in this
// process, as the Windows program does, and reports what it took.
//   bench_wininet_download ADDRESS [REPEATS]
// Prints one line per download: "bytes=N seconds=S", then "peak_working_set_kb=K".
#include "lookup/DownloadBytes.h"

#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_wininet_download ADDRESS [REPEATS]\n");
        return 2;
    }
    const int repeats = argc == 3 ? std::atoi(argv[2]) : 1;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const ByteBlock body = downloadBytes(argv[1]);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("bytes=%zu seconds=%.6f\n", body.size(), took.count());
        std::fflush(stdout);
    }
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        std::printf("peak_working_set_kb=%lu\n",
                    static_cast<unsigned long>(counters.PeakWorkingSetSize / 1024));
    return 0;
}
