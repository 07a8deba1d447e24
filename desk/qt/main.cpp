// Tavimor: shows a QQ user's avatar or a QQ group's icon.
#include "desk/qt/Program.h"
#include "lookup/DownloadBytes.h"
#include "desk/qt/DefaultFont.h"
#include "desk/qt/ProcessSetup.h"

#include <QApplication>

#include <array>

int main() {
    const ProcessScope process;
    makeProgramFolderCurrent();
    auto fontFamily = startChineseFontLookup();
    // The internet root outlives the window: made now, closed at process exit.
    processInternetRoot();
    // The command line is not the program's: Qt sees the program name only.
    static char programName[] = "tavimor";
    int qtArgc = 1;
    std::array<char*, 2> qtArgv{programName, nullptr};
    QApplication application(qtArgc, qtArgv.data());
    useApplicationFontFamily(fontFamily.get());
    Program program(programSeams());
    return program.run();
}
