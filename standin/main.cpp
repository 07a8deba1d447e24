// tavimor-standin: the stand-in picture service as a process, for the demo and for
// whole-process benchmarks.
//   tavimor-standin --port 0 --folder DIR [--misbehave NAME] [--log FILE]
// Prints "listening on 127.0.0.1:PORT" once ready, logs every request to stderr (or
// FILE), and serves until SIGINT or SIGTERM. A file "<uin>.redirect" in DIR holding
// "302 /cgi/svr/face/getface?type=1&me=1&uin=7" answers that uin with a redirect.
#include "standin/StandinServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <pthread.h>

namespace {

struct Options {
    std::uint16_t port = 0;
    std::string folder;
    standin::Misbehaviour how = standin::Misbehaviour::None;
    std::string logFile;
};

int usage(const char* message) {
    std::fprintf(stderr,
                 "tavimor-standin: %s\n"
                 "usage: tavimor-standin [--port N] --folder DIR [--misbehave NAME] [--log FILE]\n"
                 "  NAME: none, not-found-page, empty-body, no-content-length, lying-content-length,\n"
                 "        stalled-body, reset-mid-body, endless-body\n",
                 message);
    return 2;
}

std::optional<std::uint16_t> parsePort(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Parses the arguments into options; the error text when they are wrong.
std::optional<std::string> parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        if (i + 1 >= argc) return "missing value after " + std::string(name);
        const std::string_view value = argv[++i];
        if (name == "--port") {
            const auto port = parsePort(value);
            if (!port) return "bad port " + std::string(value);
            options.port = *port;
        } else if (name == "--folder") {
            options.folder = value;
        } else if (name == "--misbehave") {
            const auto how = standin::parseMisbehaviour(value);
            if (!how) return "unknown misbehaviour " + std::string(value);
            options.how = *how;
        } else if (name == "--log") {
            options.logFile = value;
        } else {
            return "unknown option " + std::string(name);
        }
    }
    if (options.folder.empty()) return "--folder is needed";
    return std::nullopt;
}

void printRequest(std::FILE* out, const standin::LoggedRequest& request) {
    static std::mutex printing;
    std::lock_guard lock(printing);
    std::fprintf(out, "%s\n", request.requestLine.c_str());
    for (const std::string& header : request.headers) std::fprintf(out, "    %s\n", header.c_str());
    std::fflush(out);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const auto error = parseArguments(argc, argv, options)) return usage(error->c_str());

    std::FILE* logOut = stderr;
    if (!options.logFile.empty()) {
        logOut = std::fopen(options.logFile.c_str(), "a");
        if (logOut == nullptr) return usage(("cannot open log file " + options.logFile).c_str());
    }

    // Every thread started from here on leaves SIGINT and SIGTERM to sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    standin::StandinServer server(options.folder);
    server.setMisbehaviour(options.how);
    server.setLogSink([logOut](const standin::LoggedRequest& request) { printRequest(logOut, request); });
    if (!server.start(options.port)) {
        std::fprintf(stderr, "tavimor-standin: %s\n", server.lastError().c_str());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);

    int received = 0;
    while (sigwait(&stopSignals, &received) != 0) {
    }
    server.stop();
    if (logOut != stderr) std::fclose(logOut);
    return 0;
}
