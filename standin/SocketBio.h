#pragma once
// An OpenSSL BIO over a connected socket that never blocks and never raises SIGPIPE
// (send with MSG_NOSIGNAL), so a TLS session can write to a peer that is gone in a
// process that leaves SIGPIPE at its default. The socket stays the caller's.
#include <openssl/bio.h>

namespace standin {

// A new BIO on fd (nullptr when out of memory); reads and writes report "retry"
// where the socket would block.
BIO* newSocketBio(int fd);

}  // namespace standin
