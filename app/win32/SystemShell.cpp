#include "app/win32/SystemShell.h"

#include "desk/win32/Win32Shell.h"

// Returns one Win32Shell, built on the first call and then shared.
shell::Shell& systemShell() {
    static Win32Shell shell;
    return shell;
}
