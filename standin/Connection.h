#pragma once
// Serving one accepted connection: read the request head, log it, answer it; a
// CONNECT to the current service opens a TLS tunnel and the request inside it is
// read, logged and answered in turn. wakeFd becomes readable when the server stops,
// which ends every wait at once.
#include "standin/Answer.h"
#include "standin/LoggedRequest.h"
#include "standin/Service.h"
#include "standin/SocketIo.h"

#include <functional>
#include <memory>
#include <string_view>

#include <openssl/ssl.h>

namespace standin {

struct ConnectionContext {
    std::function<void(const LoggedRequest&)> log;
    std::function<Answer(Service, const LoggedRequest&)> answerFor;  // for well-formed GETs
    // The TLS context a tunnel to host is served with (the pointer keeps it alive);
    // null while no certificates are loaded.
    std::function<std::shared_ptr<SSL_CTX>(std::string_view host)> tlsFor;
    // Whether a tunnel, once its CONNECT is answered, is to say nothing more.
    std::function<bool()> tunnelStaysSilent;
};

void serveConnection(UniqueFd connection, int wakeFd, const ConnectionContext& context);

// Where a request is read: inside a TLS tunnel to host (none when empty), on a
// session that was resumed or new.
struct TunnelSide {
    std::string host;
    bool resumedSession = false;
};

// Reads one request from the wire, logs it (marked with the tunnel's side when in
// one) and answers it from service; the wire is spent afterwards. The request itself
// is given back, empty when none came.
LoggedRequest serveRequest(Wire& wire, Service service, const TunnelSide& tunnel,
                           const ConnectionContext& context);

}  // namespace standin
