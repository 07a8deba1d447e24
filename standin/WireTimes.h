#pragma once
// How long the stand-in waits on a client before it gives up on it.

namespace standin {

// A client that sends nothing for this long while a request or a TLS handshake is
// awaited is dropped.
inline constexpr int idleMs = 10000;

}  // namespace standin
