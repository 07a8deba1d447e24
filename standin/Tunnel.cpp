#include "standin/Tunnel.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "standin/CurrentService.h"
#include "standin/TlsWire.h"

#include <string>

namespace standin {

namespace {

constexpr std::string_view established = "HTTP/1.1 200 Connection established\r\n\r\n";

ByteView asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void serveTunnel(SocketWire& wire, const LoggedRequest& connect, const ConnectionContext& context) {
    const std::optional<std::string> host = tunnelHostOf(connect.target);
    if (!host) {
        deliverAnswer(wire, pageAnswer(403), connect.version);
        return;
    }
    const std::shared_ptr<SSL_CTX> tls = context.tlsFor(*host);
    if (!tls) {
        deliverAnswer(wire, pageAnswer(503), connect.version);
        return;
    }
    if (!wire.send({asBytes(established)})) return;
    if (context.tunnelStaysSilent && context.tunnelStaysSilent()) {
        wire.holdUntilGone();
        return;
    }
    const int wakeFd = wire.wakeFd();
    UniqueFd socket = wire.release();
    // A TLS server sends its handshake flight as several records; waiting for each to
    // be acknowledged (Nagle's rule against the client's delayed acknowledgement)
    // would add tens of milliseconds per round that no real server costs.
    const int on = 1;
    setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    TlsWire secure(std::move(socket), wakeFd, tls.get());
    if (!secure.handshake()) return;
    serveRequest(secure, Service::Current, TunnelSide{*host, secure.resumed()}, context);
}

}  // namespace standin
