/*
 * Parses the program's arguments into a CommandLine. Every option is a name followed by exactly
 * one value; parseCommandLine takes them pairwise and takeOption dispatches each pair, returning
 * error text for an unknown name or a bad value. Later options overwrite earlier ones, so the last
 * misbehaviour named for a service wins. Checks that involve several options run only after all
 * pairs are read.
 */
#include "standin/CommandLine.h"

#include <string_view>

namespace standin {

const char* const usageText =
    "usage: tavimor-standin [--port N] --folder DIR [--misbehave NAME] [--misbehave-classic NAME]\n"
    "                       [--misbehave-current NAME] [--pause-ms N] [--tls CA_DIR [--tls-cert CERT]]\n"
    "                       [--log FILE]\n"
    "       tavimor-standin --make-ca CA_DIR\n"
    "  --misbehave NAME          both services answer badly: NAME is one of\n"
    "        none, not-found-page, empty-body, no-content-length, lying-content-length,\n"
    "        stalled-body, reset-mid-body, endless-body, silent, html-page, reset-at-once,\n"
    "        paused-body (half the body, a pause, the rest), drip (a byte a second),\n"
    "        silent-tunnel (the current service's CONNECT answered, then nothing)\n"
    "  --pause-ms N              how long paused-body pauses (default 7000)\n"
    "  --misbehave-classic NAME  only the classic service (plain HTTP, face1/face2.qun.qq.com)\n"
    "  --misbehave-current NAME  only the current service (HTTPS in a CONNECT tunnel,\n"
    "                            q1.qlogo.cn and p.qlogo.cn); the last option for a service wins\n"
    "  --tls CA_DIR              serve CONNECT to q1.qlogo.cn:443 and p.qlogo.cn:443 with TLS,\n"
    "                            with the certificates --make-ca wrote there\n"
    "  --tls-cert CERT           the certificate presented: good, wrong-name, expired, unknown-issuer\n"
    "  --make-ca CA_DIR          write a fresh test authority, the certificates and bundle.pem\n"
    "                            (the machine's bundle and the authority) into CA_DIR, and exit\n";

namespace {

// Accepts one to five ASCII digits up to 65535, leading zeros allowed: "00080" gives 80, while
// "70000" and "+80" fail. Five digits cap the sum at 99999, so the unsigned arithmetic cannot
// overflow.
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

// Takes one option and its value; the error text when either is wrong.
std::optional<std::string> takeOption(std::string_view name, std::string_view value, CommandLine& options) {
    // Applies one parsed misbehaviour to each listed service; --misbehave lists both, so a later
    // --misbehave-classic overrides only the classic entry.
    const auto misbehaviour = [&](std::initializer_list<Service> services) -> std::optional<std::string> {
        const auto how = parseMisbehaviour(value);
        if (!how) return "unknown misbehaviour " + std::string(value);
        for (Service service : services) options.how[indexOf(service)] = *how;
        return std::nullopt;
    };
    if (name == "--port") {
        const auto port = parsePort(value);
        if (!port) return "bad port " + std::string(value);
        options.port = *port;
    } else if (name == "--folder") {
        // An empty value is accepted here and rejected later by the --folder check.
        options.folder = value;
    } else if (name == "--misbehave") {
        return misbehaviour({Service::Classic, Service::Current});
    } else if (name == "--misbehave-classic") {
        return misbehaviour({Service::Classic});
    } else if (name == "--misbehave-current") {
        return misbehaviour({Service::Current});
    } else if (name == "--pause-ms") {
        const auto pause = parsePort(value);  // a small decimal number, as a port is
        if (!pause) return "bad pause " + std::string(value);
        // The pause therefore lies between 0 and 65535 milliseconds.
        options.pauseMs = *pause;
    } else if (name == "--log") {
        options.logFile = value;
    } else if (name == "--tls") {
        options.certificates = value;
    } else if (name == "--tls-cert") {
        const auto choice = parseCertificateChoice(value);
        if (!choice) return "unknown certificate " + std::string(value);
        options.certificate = *choice;
    } else if (name == "--make-ca") {
        options.makeAuthorityIn = value;
    } else {
        return "unknown option " + std::string(name);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parseCommandLine(int argc, char** argv, CommandLine& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        // An option given as the last argument has no value and ends parsing with an error; no
        // argument is ever read as a lone flag.
        if (i + 1 >= argc) return "missing value after " + std::string(name);
        if (auto error = takeOption(name, argv[++i], options)) return error;
    }
    if (!options.makeAuthorityIn.empty()) {
        // "--make-ca DIR" must be the whole command line, so argc is 3; any other option alongside
        // it is an error, even one that parsed.
        if (argc != 3) return "--make-ca takes no other option";
        return std::nullopt;
    }
    if (options.folder.empty()) return "--folder is needed";
    // Only a non-default choice needs --tls, so "--tls-cert good" alone passes.
    if (options.certificate != CertificateChoice::Good && options.certificates.empty()) {
        return "--tls-cert needs --tls";
    }
    return std::nullopt;
}

}  // namespace standin
