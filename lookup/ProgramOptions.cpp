/*
 * Reads the command line into ProgramOptions, then reads the TAVIMOR_SERVICE value when no
 * --service was given. takeProgramOptions either shows an error or the usage and returns an exit
 * code, or sets the process's picture service and lets start-up go on.
 */
#include "lookup/ProgramOptions.h"

#include <string_view>

namespace {

constexpr std::string_view serviceOption = "--service=";

// The service a value names, or the error that says it names none.
bool takeService(std::string_view value, std::string_view from, ProgramOptions& options) {
    const auto service = pictureServiceNamed(value);
    if (!service) {
        // For example, "--service=fast" gives: --service: "fast" is not a service (classic,
        // current or both).
        options.error = std::string(from) + ": \"" + std::string(value) +
                        "\" is not a service (classic, current or both)";
        return false;
    }
    options.service = *service;
    return true;
}

}  // namespace

ProgramOptions readProgramOptions(const std::vector<std::string>& arguments,
                                  const char* environmentValue) {
    ProgramOptions options;
    bool serviceGiven = false;
    // Arguments are read in order. The first unknown word or bad service ends the reading, and a
    // later --service replaces an earlier one.
    for (const std::string& argument : arguments) {
        const std::string_view word(argument);
        if (word == "--help" || word == "-h" || word == "/?") {
            options.showUsage = true;
        } else if (word.starts_with(serviceOption)) {
            if (!takeService(word.substr(serviceOption.size()), "--service", options))
                return options;
            serviceGiven = true;
        } else {
            options.error = "unknown option \"" + argument + "\"";
            return options;
        }
    }
    if (!serviceGiven && environmentValue != nullptr && *environmentValue != '\0')
        takeService(environmentValue, serviceVariable, options);
    return options;
}

std::string programUsage() {
    return "Usage: tavimor [--service=classic|current|both] [--help]\n"
           "Shows a QQ user's avatar or a QQ group's icon.\n"
           "\n"
           "  --service=both     ask the classic picture service first and, when its answer\n"
           "                     holds no picture, today's HTTPS service (the default)\n"
           "  --service=classic  ask only the classic service: one plain HTTP request a lookup\n"
           "  --service=current  ask only today's HTTPS service\n"
           "  --help             show this text\n"
           "\n"
           "The environment variable TAVIMOR_SERVICE takes the same values; the command\n"
           "line wins over it.\n";
}

std::optional<int> takeProgramOptions(const std::vector<std::string>& arguments,
                                      const char* environmentValue, const OptionsOutput& output) {
    const ProgramOptions options = readProgramOptions(arguments, environmentValue);
    // An error wins over --help: "--help --x" exits with 2.
    if (!options.error.empty()) {
        output.showError(options.error);
        return 2;
    }
    if (options.showUsage) {
        output.showUsage();
        return 0;
    }
    // The service is set only when the program goes on.
    usePictureService(options.service);
    return std::nullopt;
}
