/*
 * Reads a connection's first request through a SocketWire that the wake descriptor can interrupt,
 * and answers it according to its method. serveRequest logs every request whose head arrived,
 * before answering it. A CONNECT read on the classic side is left unanswered and handed to
 * serveTunnel.
 */
#include "standin/Connection.h"

#include "standin/HeadReading.h"
#include "standin/RequestHead.h"
#include "standin/SocketWire.h"
#include "standin/Tunnel.h"

namespace standin {

LoggedRequest serveRequest(Wire& wire, Service service, const TunnelSide& tunnel,
                           const ConnectionContext& context) {
    std::string head;
    const HeadStatus status = readHead(wire, head);
    // With no head nothing is logged or answered, and the empty request keeps serveConnection from
    // tunnelling.
    if (status == HeadStatus::Abandoned) return {};
    if (status == HeadStatus::TooLarge) {
        // The head was never parsed, so no version is known and HTTP/1.1 is used; oversized heads
        // are not logged.
        deliverAnswer(wire, pageAnswer(431), "HTTP/1.1");
        return {};
    }
    LoggedRequest request = parseRequestHead(head);
    request.tunnelHost = tunnel.host;
    request.resumedSession = tunnel.resumedSession;
    context.log(request);
    if (!isWellFormed(request)) {
        deliverAnswer(wire, pageAnswer(400), "HTTP/1.1");
    } else if (request.method == "CONNECT" && service == Service::Classic) {
        // The answer is the tunnel, served by the caller.
    } else if (request.method != "GET") {
        // Any method but GET lands here, including CONNECT when service is not Classic.
        deliverAnswer(wire, pageAnswer(501), request.version);
    } else {
        deliverAnswer(wire, context.answerFor(service, request), request.version);
    }
    return request;
}

void serveConnection(UniqueFd connection, int wakeFd, const ConnectionContext& context) {
    SocketWire wire(std::move(connection), wakeFd);
    const LoggedRequest request = serveRequest(wire, Service::Classic, {}, context);
    if (request.method == "CONNECT") serveTunnel(wire, request, context);
}

}  // namespace standin
