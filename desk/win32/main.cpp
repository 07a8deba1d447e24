// Tavimor on Windows: shows a QQ user's avatar or a QQ group's icon.
#include "platform/EventTable.h"
#include "platform/Shell.h"
#include "desk/win32/CommandLine.h"
#include "desk/win32/LoadFailureBox.h"
#include "desk/win32/ProcessSetup.h"
#include "desk/win32/Program.h"
#include "desk/win32/TlsWarmUp.h"
#include "lookup/PictureService.h"

#include <ole2.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // --service, --help and TAVIMOR_SERVICE, before anything else is set up.
    if (const auto exitCode = applyCommandLine())
        return *exitCode;
    // Today's service is asked over HTTPS: the process's TLS set-up is done while the
    // window comes up, so the first lookup does not wait for it.
    if (pictureServiceInUse() != PictureService::Classic)
        internet::startTlsWarmUp(internet::warmUpTls);
    // The single-threaded apartment, once per process, left at the end.
    if (FAILED(OleInitialize(nullptr))) return -1;
    makeProgramFolderCurrent();
    int exitCode = -1;
    {
        Program program(ProgramSeams{
            .makeEventTable = programEventTable,
            .createWindow = [](MainWindow& window) { return window.createNativeWindow(); },
            .reportLoadFailure = showLoadFailureBox,
            .linkShell = &shell::systemShell(),
        });
        exitCode = program.run();
    }
    OleUninitialize();
    return exitCode;
}
