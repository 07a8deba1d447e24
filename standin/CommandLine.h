#pragma once
// The command line of tavimor-standin.
#include "standin/Answer.h"
#include "standin/Misbehaviour.h"
#include "standin/Service.h"
#include "standin/TlsCredentials.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace standin {

struct CommandLine {
    std::uint16_t port = 0;
    std::string folder;
    std::array<Misbehaviour, serviceCount> how{Misbehaviour::None, Misbehaviour::None};  // by indexOf(Service)
    int pauseMs = defaultPauseMs;  // --pause-ms: how long paused-body rests halfway
    std::string logFile;
    std::string certificates;  // --tls: the folder --make-ca wrote
    CertificateChoice certificate = CertificateChoice::Good;
    std::string makeAuthorityIn;  // --make-ca: write a test authority there and exit
};

// The options, or the error text when they are wrong.
std::optional<std::string> parseCommandLine(int argc, char** argv, CommandLine& options);

// What the program prints, after the error text, when its arguments are wrong.
extern const char* const usageText;

}  // namespace standin
