#pragma once
// The shell the window's link opens its address with.
#include "platform/Shell.h"

shell::Shell& systemShell();
