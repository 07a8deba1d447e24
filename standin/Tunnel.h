#pragma once
// Answering a CONNECT. To one of the current service's hosts on port 443 it gets
// "HTTP/1.1 200 Connection established", then the connection carries TLS with the
// certificate presented for that host, and the one request inside is served from
// the current service. Any other target gets 403, and every target 503 while no
// certificates are loaded.
#include "standin/Connection.h"
#include "standin/SocketWire.h"

namespace standin {

void serveTunnel(SocketWire& wire, const LoggedRequest& connect, const ConnectionContext& context);

}  // namespace standin
