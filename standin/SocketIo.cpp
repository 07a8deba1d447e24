/*
 * Socket helpers whose every wait polls both the connection and the server's wake descriptor, so a
 * blocking step returns once the wake descriptor turns readable. sendParts gathers the parts into
 * one sendmsg and retries after would-block waits. The three closing helpers take the UniqueFd by
 * value, so the socket closes when they return. They differ in how they end: a FIN with draining,
 * a reset, or holding until the peer leaves.
 */
#include "standin/SocketIo.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace standin {

namespace {

constexpr int graceMs = 2000;

bool wakeFired(const pollfd& wake) {
    // A hang-up, error or invalid wake descriptor also counts as a stop, so a closed wake pipe
    // ends waits too.
    return (wake.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
}

int UniqueFd::release() {
    const int old = fd;
    fd = -1;
    return old;
}

void UniqueFd::reset(int newFd) {
    if (fd >= 0) ::close(fd);
    fd = newFd;
}

WaitResult waitFor(int fd, short events, int wakeFd, int timeoutMs) {
    std::array<pollfd, 2> fds{pollfd{fd, events, 0}, pollfd{wakeFd, POLLIN, 0}};
    for (;;) {
        // After EINTR the full timeout starts again, so signals can stretch a wait past timeoutMs.
        const int n = ::poll(fds.data(), fds.size(), timeoutMs);
        if (n < 0) {
            if (errno == EINTR) continue;
            return WaitResult::Failed;
        }
        if (n == 0) return WaitResult::TimedOut;
        // The wake descriptor is checked first, so a stop wins even when fd is ready at the same
        // moment.
        if (wakeFired(fds[1])) return WaitResult::Stopped;
        if (fds[0].revents != 0) return WaitResult::Ready;
    }
}

bool sendParts(int fd, std::initializer_list<ByteView> parts, int wakeFd) {
    std::array<ByteView, 4> left{};
    std::size_t count = 0;
    for (ByteView part : parts) {
        // Empty parts are skipped, so each iovec entry carries bytes.
        if (!part.empty() && count < left.size()) left[count++] = part;
    }
    std::size_t first = 0;
    while (first < count) {
        std::array<iovec, 4> vec{};
        for (std::size_t i = first; i < count; ++i) {
            // iovec wants a non-const pointer; sendmsg only reads through it.
            vec[i - first] = iovec{const_cast<std::uint8_t*>(left[i].data()), left[i].size()};
        }
        msghdr message{};
        message.msg_iov = vec.data();
        // Only the parts from first onward go out, the first of them already trimmed to its unsent
        // tail.
        message.msg_iovlen = count - first;
        const ssize_t sent = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
            // This wait has no timeout: a peer that never reads holds the send here until it
            // leaves or the server stops.
            if (waitFor(fd, POLLOUT, wakeFd, -1) != WaitResult::Ready) return false;
            continue;
        }
        auto done = static_cast<std::size_t>(sent);
        // For parts of 10 and 5 bytes with sent = 12, the first part is done with done = 2 left
        // over, so the second part is trimmed to its last 3 bytes.
        while (first < count && done >= left[first].size()) {
            done -= left[first].size();
            ++first;
        }
        if (first < count) left[first] = left[first].subspan(done);
    }
    return true;
}

void closeGracefully(UniqueFd fd, int wakeFd) {
    ::shutdown(fd.get(), SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    std::array<char, 4096> sink{};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The grace time of graceMs is measured from the shutdown, not from each read.
        if (left.count() <= 0) return;
        if (waitFor(fd.get(), POLLIN, wakeFd, static_cast<int>(left.count())) != WaitResult::Ready) return;
        const ssize_t got = ::recv(fd.get(), sink.data(), sink.size(), MSG_DONTWAIT);
        if (got == 0) return;
        if (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return;
    }
}

void closeWithReset(UniqueFd fd, int wakeFd) {
    // Let the bytes already sent reach the peer first, so it sees them before the reset.
    for (int waited = 0; waited < graceMs; waited += 5) {
        int unsent = 0;
        // SIOCOUTQ reports bytes still in the send queue. The loop polls about every 5 ms for up
        // to graceMs in all, and a failing ioctl ends it early.
        if (::ioctl(fd.get(), SIOCOUTQ, &unsent) != 0 || unsent == 0) break;
        // Waiting on the wake descriptor alone works as a 5 ms sleep that a stop cuts short.
        if (waitFor(wakeFd, POLLIN, wakeFd, 5) != WaitResult::TimedOut) break;
    }
    // Lingering on with zero time makes the close at fd's destruction drop any queued data and
    // send a reset.
    const linger abrupt{1, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
}

void holdUntilGone(UniqueFd fd, int wakeFd) {
    std::array<char, 4096> sink{};
    for (;;) {
        // Incoming data is read and dropped, so only the peer's close, an error or a stop ends the
        // hold.
        if (waitFor(fd.get(), POLLIN, wakeFd, -1) != WaitResult::Ready) return;
        const ssize_t got = ::recv(fd.get(), sink.data(), sink.size(), MSG_DONTWAIT);
        if (got == 0) return;
        if (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return;
    }
}

}  // namespace standin
