#pragma once
// Collects each benchmark's output rate while the console shows the usual table,
// then prints, per format and size, our rate against the peers' and the goal.
#include <benchmark/benchmark.h>
#include <map>
#include <string>

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // "format/size/decoder" -> bytes of output pixels per second (the median when
    // the benchmarks are repeated).
    std::map<std::string, double> rates;

    void ReportRuns(const std::vector<Run>& runs) override;
};

void printRatios(const std::map<std::string, double>& rates);
