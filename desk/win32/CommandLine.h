#pragma once
// The program's command line (as a shortcut or a console passes it) and the variable
// TAVIMOR_SERVICE, read before the window: --service chooses the picture service of
// every lookup; --help shows the usage; anything else shows what is wrong.
#include <optional>

// Reads the options and uses the service they name. Nothing when the window is to come
// up; else the exit code the program ends with at once: 0 after the usage was shown,
// 2 after an error was.
std::optional<int> applyCommandLine();
