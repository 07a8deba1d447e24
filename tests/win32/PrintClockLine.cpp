// Prints the clock line's text as the window shows it (the label's caption, then the
// local date and time) twice, a second and a tenth apart, one line each, as code page
// 936 bytes: faked-clock.sh reads it under a faked clock.
#include "platform/LocalClock.h"
#include "ui/FormatDateTime.h"
#include "ui/Texts.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {
void printClockLine() {
    const std::string line = std::string(texts::clockLabel) + formatDateTime(currentDateTime()) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}
}  // namespace

int main() {
    printClockLine();
    Sleep(1100);
    printClockLine();
    return 0;
}
