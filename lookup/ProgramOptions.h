#pragma once
// The program's command line: --service=classic|current|both chooses the picture
// service, --help asks for the usage. The environment variable TAVIMOR_SERVICE gives
// the same choice where no --service is on the command line.
#include "lookup/PictureService.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* serviceVariable = "TAVIMOR_SERVICE";

struct ProgramOptions {
    PictureService service = PictureService::Both;
    bool showUsage = false;
    // What is wrong with the command line or the variable; empty when nothing is.
    std::string error;
};

// arguments: the command line without the program's name. environmentValue: the
// variable's value, or null when it is not set.
ProgramOptions readProgramOptions(const std::vector<std::string>& arguments,
                                  const char* environmentValue);

// The usage, several lines of plain ASCII ending in a line break.
std::string programUsage();

// How a desk shows what start-up has to say: an error in the options (the usage is
// shown with it), or the usage asked for.
struct OptionsOutput {
    std::function<void(const std::string& error)> showError;
    std::function<void()> showUsage;
};

// Start-up's one reading of the options: the exit code when the program is to end at
// once (2 after showError, 0 after showUsage), else nothing, with the service of this
// process's lookups taken from them.
std::optional<int> takeProgramOptions(const std::vector<std::string>& arguments,
                                      const char* environmentValue, const OptionsOutput& output);
