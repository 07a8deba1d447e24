#pragma once
// processInternet: the internet layer this process downloads through, made on first
// use and kept until the process ends. Each desk supplies it: libcurl on Linux,
// WinINet on Windows.
#include "platform/InternetApi.h"

namespace internet {

InternetApi& processInternet();

}  // namespace internet
