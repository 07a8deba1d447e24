// Tavimor: shows a QQ user's avatar or a QQ group's icon.
#include "desk/qt/Program.h"
#include "lookup/DownloadBytes.h"
#include "lookup/ProgramOptions.h"
#include "desk/qt/DefaultFont.h"
#include "desk/qt/ProcessSetup.h"

#include <QApplication>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The command line (without the program's name) and TAVIMOR_SERVICE: the service of
// the lookups, or the exit code when the program is to end at once (the usage asked
// for, or options that are wrong).
std::optional<int> takeProgramOptions(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ProgramOptions options = readProgramOptions(arguments, std::getenv(serviceVariable));
    if (!options.error.empty()) {
        std::fprintf(stderr, "tavimor: %s\n%s", options.error.c_str(), programUsage().c_str());
        return 2;
    }
    if (options.showUsage) {
        std::fputs(programUsage().c_str(), stdout);
        return 0;
    }
    usePictureService(options.service);
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> exitCode = takeProgramOptions(argc, argv))
        return *exitCode;
    const ProcessScope process;
    makeProgramFolderCurrent();
    auto fontFamily = startChineseFontLookup();
    // The internet root outlives the window: made now, closed at process exit.
    processInternetRoot();
    // The command line is read above, not by Qt: Qt sees the program name only.
    static char programName[] = "tavimor";
    int qtArgc = 1;
    std::array<char*, 2> qtArgv{programName, nullptr};
    QApplication application(qtArgc, qtArgv.data());
    useApplicationFontFamily(fontFamily.get());
    Program program(programSeams());
    return program.run();
}
