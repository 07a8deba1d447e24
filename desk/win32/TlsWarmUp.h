#pragma once
// TlsWarmUp: the process's own one-time TLS set-up, done ahead on a thread of its own, so
// that the first secure exchange does not pay it against its deadline. That set-up is
// local work, not a wait on any server: under Wine, crypt32 reads the host's whole
// certificate bundle and builds a chain for each of its authorities on a process's first
// use of the trusted roots (about 4 s for 150 of them on an emulated 32-bit CPU), and
// Schannel and the library under it start. The WinINet layer counts a secure
// connection's setup deadline from no earlier than when the warm-up ended (see
// WinInetInternet.h); its other deadlines hold as they are.
#include "desk/win32/ExchangeDeadlines.h"

#include <functional>
#include <optional>

namespace internet {

// Runs job on a thread of its own as the process's warm-up. Once per process: a later
// call does nothing and returns false. The process waits for it as it ends.
bool startTlsWarmUp(std::function<void()> job);

// The warm-up the program runs: the trusted roots opened (Wine reads them in), one
// chain built with the default engine, Schannel's credentials taken and given back.
void warmUpTls();

// Since when the process's TLS set-up has been done: the earliest time there is when no
// warm-up was started (each connection then does its own part), nothing while it runs,
// else when it ended.
std::optional<SteadyTime> tlsReadySince();

}  // namespace internet
