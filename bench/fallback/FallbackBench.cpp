// Time from a lookup's start to its picture through the hand-over, against the classic
// answer alone: the real lookup (lookUpPicture with both services), the real download
// over libcurl, and the stand-in on 127.0.0.1 as the http and https proxy. Ours: the
// classic service answers an HTML page at once, then the current service's picture
// comes over HTTPS (a CONNECT tunnel, a TLS handshake). The peer: the classic service
// answers the same picture itself. Interleaved runs; medians and their ratio. Also the
// first hand-over of the process against the median of the later ones.
//   fallback_bench CA_DIR [RUNS]   (under scripts/lib/with-test-ca.sh CA_DIR/bundle.pem)
#include "desk/qt/CurlInternet.h"
#include "lookup/DownloadBytes.h"
#include "lookup/ViewPicture.h"
#include "picture/decode/Recognition.h"
#include "standin/StandinServer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void writeFile(const std::filesystem::path& file, const ByteBlock& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

double medianMs(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: fallback_bench CA_DIR [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 31;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tavimor-fallback-bench";
    std::filesystem::remove_all(folder);
    // A small PNG-signed body, the size of an avatar, on both services.
    ByteBlock picture = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    picture.resize(5000, 0x5A);
    writeFile(folder / "7.png", picture);                  // classic: the peer's answer
    writeFile(folder / "q1.qlogo.cn" / "8.png", picture);  // current: ours
    writeFile(folder / "8.html", ByteBlock{'<', 'h', 't', 'm', 'l', '>'});

    standin::StandinServer server(folder);
    if (!server.useCertificates(argv[1]) || !server.start()) {
        std::fprintf(stderr, "the stand-in did not start: %s\n", server.lastError().c_str());
        return 1;
    }
    setenv("http_proxy", server.proxyAddress().c_str(), 1);
    setenv("https_proxy", server.proxyAddress().c_str(), 1);
    unsetenv("no_proxy");

    internet::CurlInternet curl;
    InternetRoot root(curl);
    LookupSeams seams;
    seams.download = [&root](const std::string& address, AnswerWait wait) {
        return downloadBody(address.c_str(), root, wait);
    };
    seams.isPicture = [](const ByteBlock& block) {
        return recognizePictureFormat(ByteView(block)) != PictureFormat::Unrecognised;
    };
    seams.service = PictureService::Both;

    const auto timeLookup = [&](const char* number) {
        const auto start = Clock::now();
        const ByteBlock got = lookUpPicture(PictureKind::Avatar, number, seams);
        const std::chrono::duration<double, std::milli> took = Clock::now() - start;
        if (got != picture) {
            std::fprintf(stderr, "lookup of %s did not bring the picture\n", number);
            std::exit(1);
        }
        return took.count();
    };
    timeLookup("7");  // libcurl loaded
    // The first hand-over of the process pays for the whole TLS set-up: OpenSSL's
    // start, the trusted authorities, a full handshake. Later ones should not.
    const double firstHandOverMs = timeLookup("8");
    std::vector<double> classic;
    std::vector<double> handOver;
    for (int run = 0; run < runs; ++run) {
        classic.push_back(timeLookup("7"));
        handOver.push_back(timeLookup("8"));
    }
    const double classicMs = medianMs(classic);
    const double handOverMs = medianMs(handOver);
    std::printf("lookup to picture, median of %d interleaved runs on 127.0.0.1:\n", runs);
    std::printf("  classic answer alone (peer):                    %8.2f ms\n", classicMs);
    std::printf("  classic HTML page, then HTTPS picture (ours):   %8.2f ms\n", handOverMs);
    std::printf("  ratio ours / peer: %.2fx (the hand-over costs %.2f ms)\n", handOverMs / classicMs,
                handOverMs - classicMs);
    std::printf("hand-overs in one process:\n");
    std::printf("  the first:                                      %8.2f ms\n", firstHandOverMs);
    std::printf("  the later ones (median):                        %8.2f ms\n", handOverMs);
    std::printf("  later / first: %.2f (goal: at most 0.33)\n", handOverMs / firstHandOverMs);
    std::filesystem::remove_all(folder);
    return 0;
}
