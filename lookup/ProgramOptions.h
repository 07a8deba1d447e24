#pragma once
// The program's command line: --service=classic|current|both chooses the picture
// service, --help asks for the usage. The environment variable TAVIMOR_SERVICE gives
// the same choice where no --service is on the command line.
#include "lookup/PictureService.h"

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
