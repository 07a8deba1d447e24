// tavimor-standin: the stand-in picture services as a process, for the demo, the
// end-to-end tests and whole-process benchmarks.
//   tavimor-standin --port 0 --folder DIR [--misbehave NAME] [--tls CA_DIR] [--log FILE]
//   tavimor-standin --make-ca CA_DIR
// Prints "listening on 127.0.0.1:PORT" once ready, logs every request to stderr (or
// FILE), and serves until SIGINT or SIGTERM. A file "<uin>.redirect" in DIR holding
// "302 /cgi/svr/face/getface?type=1&me=1&uin=7" answers that uin with a redirect.
// Without arguments it lists every option.
#include "standin/CommandLine.h"
#include "standin/StandinServer.h"
#include "standin/TestAuthority.h"

#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>

#include <pthread.h>

namespace {

int usage(const char* message) {
    std::fprintf(stderr, "tavimor-standin: %s\n%s", message, standin::usageText);
    return 2;
}

void printRequest(std::FILE* out, const standin::LoggedRequest& request) {
    static std::mutex printing;
    std::lock_guard lock(printing);
    std::fprintf(out, "%s\n", request.shownLine().c_str());
    for (const std::string& header : request.headers) std::fprintf(out, "    %s\n", header.c_str());
    std::fflush(out);
}

int makeAuthority(const std::string& folder) {
    std::string error;
    if (!standin::makeTestAuthority(folder, standin::machineBundle, error)) {
        std::fprintf(stderr, "tavimor-standin: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int serve(const standin::CommandLine& options, std::FILE* logOut) {
    // Every thread started from here on leaves SIGINT and SIGTERM to sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    standin::StandinServer server(options.folder);
    server.setMisbehaviour(standin::Service::Classic, options.how[standin::indexOf(standin::Service::Classic)]);
    server.setMisbehaviour(standin::Service::Current, options.how[standin::indexOf(standin::Service::Current)]);
    server.setPauseMs(options.pauseMs);
    server.presentCertificate(options.certificate);
    server.setLogSink([logOut](const standin::LoggedRequest& request) { printRequest(logOut, request); });
    if ((!options.certificates.empty() && !server.useCertificates(options.certificates)) || !server.start(options.port)) {
        std::fprintf(stderr, "tavimor-standin: %s\n", server.lastError().c_str());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);

    int received = 0;
    while (sigwait(&stopSignals, &received) != 0) {
    }
    server.stop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    standin::CommandLine options;
    if (argc < 2) return usage("no arguments");
    if (const auto error = standin::parseCommandLine(argc, argv, options)) return usage(error->c_str());
    if (!options.makeAuthorityIn.empty()) return makeAuthority(options.makeAuthorityIn);

    std::FILE* logOut = stderr;
    if (!options.logFile.empty()) {
        logOut = std::fopen(options.logFile.c_str(), "a");
        if (logOut == nullptr) return usage(("cannot open log file " + options.logFile).c_str());
    }
    const int status = serve(options, logOut);
    if (logOut != stderr) std::fclose(logOut);
    return status;
}
