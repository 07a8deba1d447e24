/*
 * Wraps one connection together with the server's wake descriptor. Reading works by peeking and
 * then consuming only the bytes used. Sending and the three closing styles forward to the SocketIo
 * helpers. Each closing method and release moves the descriptor out, so afterwards the wire holds
 * no socket.
 */
#include "standin/SocketWire.h"

#include "standin/WireTimes.h"

#include <cerrno>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

namespace standin {

SocketWire::SocketWire(UniqueFd connection, int wakeFd) : fd(std::move(connection)), wake(wakeFd) {}

std::size_t SocketWire::peek(std::span<char> into) {
    for (;;) {
        // Each wait is bounded by idleMs. A time-out, a stop or a poll failure all give 0, just as
        // the peer closing does, so callers cannot tell these apart.
        if (waitFor(fd.get(), POLLIN, wake, idleMs) != WaitResult::Ready) return 0;
        // MSG_PEEK leaves the bytes queued. A caller that peeks 600 bytes and finds the head ends
        // at 420 calls consume(420), leaving the rest for later.
        const ssize_t got = ::recv(fd.get(), into.data(), into.size(), MSG_PEEK | MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        return got <= 0 ? 0 : static_cast<std::size_t>(got);
    }
}

bool SocketWire::consume(std::size_t count) {
    std::vector<char> sink(count);
    std::size_t taken = 0;
    while (taken < count) {
        // This relies on the bytes having been peeked already. With MSG_DONTWAIT it returns false
        // instead of waiting when fewer are queued.
        const ssize_t got = ::recv(fd.get(), sink.data() + taken, count - taken, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        taken += static_cast<std::size_t>(got);
    }
    return true;
}

bool SocketWire::send(std::initializer_list<ByteView> parts) {
    return sendParts(fd.get(), parts, wake);
}

void SocketWire::closeGracefully() {
    standin::closeGracefully(std::move(fd), wake);
}

void SocketWire::closeWithReset() {
    standin::closeWithReset(std::move(fd), wake);
}

void SocketWire::holdUntilGone() {
    standin::holdUntilGone(std::move(fd), wake);
}

bool SocketWire::rest(int milliseconds) {
    // Sleeps on the wake descriptor alone. It is true when the whole time passed, and false when
    // the server stopped or poll failed.
    return waitFor(wake, POLLIN, wake, milliseconds) == WaitResult::TimedOut;
}

UniqueFd SocketWire::release() {
    return std::move(fd);
}

}  // namespace standin
