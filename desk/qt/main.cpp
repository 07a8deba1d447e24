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
// for, or options that are wrong), its text on the standard streams.
std::optional<int> applyCommandLine(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return takeProgramOptions(
        arguments, std::getenv(serviceVariable),
        OptionsOutput{
            .showError = [](const std::string& error) {
                std::fprintf(stderr, "tavimor: %s\n%s", error.c_str(), programUsage().c_str());
            },
            .showUsage = [] { std::fputs(programUsage().c_str(), stdout); },
        });
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> exitCode = applyCommandLine(argc, argv))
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
