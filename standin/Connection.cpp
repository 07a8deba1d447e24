#include "standin/Connection.h"

#include "standin/RequestHead.h"

#include <array>
#include <cerrno>

#include <poll.h>
#include <sys/socket.h>

namespace standin {

namespace {

constexpr std::size_t maxHeadBytes = 64 * 1024;
constexpr int idleMs = 10000;  // a client that sends nothing for this long is dropped

enum class HeadStatus { Complete, TooLarge, Abandoned };

HeadStatus readHead(const UniqueFd& connection, int wakeFd, std::string& head) {
    std::array<char, 8192> buffer{};
    std::string received;
    for (;;) {
        if (waitFor(connection.get(), POLLIN, wakeFd, idleMs) != WaitResult::Ready) return HeadStatus::Abandoned;
        const ssize_t got = ::recv(connection.get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (got <= 0) return HeadStatus::Abandoned;
        received.append(buffer.data(), static_cast<std::size_t>(got));
        if (const auto end = findHeadEnd(received)) {
            head = received.substr(0, *end);
            return HeadStatus::Complete;
        }
        if (received.size() > maxHeadBytes) return HeadStatus::TooLarge;
    }
}

}  // namespace

void serveConnection(UniqueFd connection, int wakeFd, const ConnectionContext& context) {
    std::string head;
    const HeadStatus status = readHead(connection, wakeFd, head);
    if (status == HeadStatus::Abandoned) return;
    if (status == HeadStatus::TooLarge) {
        deliverAnswer(std::move(connection), pageAnswer(431), "HTTP/1.1", wakeFd);
        return;
    }
    const LoggedRequest request = parseRequestHead(head);
    context.log(request);
    if (!isWellFormed(request)) {
        deliverAnswer(std::move(connection), pageAnswer(400), "HTTP/1.1", wakeFd);
    } else if (request.method != "GET") {
        deliverAnswer(std::move(connection), pageAnswer(501), request.version, wakeFd);
    } else {
        deliverAnswer(std::move(connection), context.answerFor(request), request.version, wakeFd);
    }
}

}  // namespace standin
