#include "RatioReport.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        if (aggregate && run.aggregate_name != "median") continue;
        const auto rate = run.counters.find("bytes_per_second");
        if (rate == run.counters.end()) continue;
        auto& slot = rates[run.run_name.function_name];
        if (aggregate || slot == 0.0) slot = rate->second.value;
    }
}

namespace {

struct Key {
    std::string format;
    int size;
    bool operator<(const Key& o) const { return format != o.format ? format < o.format : size < o.size; }
};

// Goal: JPEG at least 0.97 of plain libjpeg-turbo; the others at least twice the
// fastest peer that gives the same pixels in the same form. Our 8-bit BMP decoder gives
// red, green, blue rows, so Qt's indexed result is shown but not counted there; our PCX
// decoder gives palette indices (or bits), so only SDL2_image reading the same PCX
// counts, and Qt and stb_image reading a BMP of the same pixels are shown for reference.
struct Goal {
    std::vector<std::string> against;
    double ratio;
};

Goal goalFor(const std::string& format) {
    if (format == "jpeg") return {{"libjpeg"}, 0.97};
    if (format == "bmp8") return {{"qt+rgb", "stb"}, 2.0};
    if (format == "pcx8" || format == "pcxmono") return {{"sdl"}, 2.0};
    return {{"qt", "stb"}, 2.0};
}

}  // namespace

void printRatios(const std::map<std::string, double>& rates) {
    std::map<Key, std::map<std::string, double>> table;
    for (const auto& [name, rate] : rates) {
        const auto first = name.find('/'), second = name.find('/', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        table[{name.substr(0, first), std::stoi(name.substr(first + 1, second - first - 1))}]
             [name.substr(second + 1)] = rate;
    }
    std::printf("\nOutput MB/s (width*height*3 per picture) and ours/peer ratios\n");
    std::printf("%-8s %5s %9s  %-60s %8s %6s %s\n", "format", "size", "ours", "peers", "ratio",
                "goal", "");
    int missed = 0;
    for (const auto& [key, decoders] : table) {
        const auto ours = decoders.find("ours");
        if (ours == decoders.end()) continue;
        std::string peers;
        for (const auto& [peer, rate] : decoders)
            if (peer != "ours") {
                char cell[64];
                std::snprintf(cell, sizeof cell, "%s %.0f (x%.2f) ", peer.c_str(), rate / 1e6,
                              ours->second / rate);
                peers += cell;
            }
        const Goal goal = goalFor(key.format);
        double best = 0;
        for (const std::string& peer : goal.against)
            if (auto it = decoders.find(peer); it != decoders.end()) best = std::max(best, it->second);
        const double ratio = best > 0 ? ours->second / best : 0;
        const bool met = best > 0 && ratio >= goal.ratio;
        missed += met ? 0 : 1;
        std::printf("%-8s %5d %9.0f  %-60s %8.2f %6.2f %s\n", key.format.c_str(), key.size,
                    ours->second / 1e6, peers.c_str(), ratio, goal.ratio,
                    best > 0 ? (met ? "met" : "MISSED") : "no peer");
    }
    std::printf("(ratio: ours over %s; qt-bmp and stb-bmp read a BMP of the same pixels)\n",
                "the fastest peer with the same output, or libjpeg for jpeg");
    std::printf("%d goal(s) missed\n", missed);
}
