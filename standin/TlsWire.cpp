/*
 * Serves TLS over a socket: the constructor makes a session from the given context and binds it to
 * a socket BIO, and each operation wraps an OpenSSL call in retrying(). When a call asks to read
 * or write, retrying() polls the socket, waking also on the stop descriptor, and calls again; any
 * other error, a time-out or a wake ends it with false. Reads and the handshake wait at most
 * idleMs, sends wait with no time limit. When construction failed, ssl is null and every retried
 * call returns false at once.
 */
#include "standin/TlsWire.h"

#include "standin/SocketBio.h"
#include "standin/WireTimes.h"

#include <algorithm>
#include <array>
#include <utility>

#include <openssl/err.h>
#include <poll.h>

namespace standin {

// On a failed SSL_new or BIO, ssl is left null; SSL_set_bio uses the one BIO for reading and
// writing.
TlsWire::TlsWire(UniqueFd connection, int wakeFd, SSL_CTX* context)
    : fd(std::move(connection)), wake(wakeFd), ssl(SSL_new(context)) {
    if (!ssl) return;
    BIO* bio = newSocketBio(fd.get());
    if (bio == nullptr) {
        ssl.reset();
        return;
    }
    SSL_set_bio(ssl.get(), bio, bio);
}

bool TlsWire::waitAfter(int result, int timeoutMs) {
    switch (SSL_get_error(ssl.get(), result)) {
    case SSL_ERROR_WANT_READ: return waitFor(fd.get(), POLLIN, wake, timeoutMs) == WaitResult::Ready;
    case SSL_ERROR_WANT_WRITE: return waitFor(fd.get(), POLLOUT, wake, timeoutMs) == WaitResult::Ready;
    default: return false;
    }
}

template <typename Call>
bool TlsWire::retrying(Call call, int timeoutMs) {
    if (!ssl) return false;
    for (;;) {
        // Clears the queue so SSL_get_error judges this call alone.
        ERR_clear_error();
        const int result = call();
        if (result > 0) return true;
        if (!waitAfter(result, timeoutMs)) return false;
    }
}

bool TlsWire::handshake() {
    return retrying([this] { return SSL_accept(ssl.get()); }, idleMs);
}

bool TlsWire::resumed() const {
    return SSL_session_reused(ssl.get()) == 1;
}

// SSL_peek_ex leaves the decrypted bytes buffered in the session, so a later consume() reads the
// same bytes.
std::size_t TlsWire::peek(std::span<char> into) {
    std::size_t got = 0;
    const bool peeked = retrying([&] { return SSL_peek_ex(ssl.get(), into.data(), into.size(), &got); }, idleMs);
    return peeked ? got : 0;
}

// Reads into a throw-away buffer at most 4096 bytes a call; 5000 bytes take two or more reads, for
// example 4096 then 904.
bool TlsWire::consume(std::size_t count) {
    std::array<char, 4096> sink{};
    while (count > 0) {
        std::size_t got = 0;
        const std::size_t ask = std::min(count, sink.size());
        if (!retrying([&] { return SSL_read_ex(ssl.get(), sink.data(), ask, &got); }, idleMs)) return false;
        count -= got;
    }
    return true;
}

// A timeout of -1 sets no idle limit for sending, so only the peer failing or the stop descriptor
// ends a stalled send; each part advances by what was written.
bool TlsWire::send(std::initializer_list<ByteView> parts) {
    for (ByteView part : parts) {
        while (!part.empty()) {
            std::size_t sent = 0;
            if (!retrying([&] { return SSL_write_ex(ssl.get(), part.data(), part.size(), &sent); }, -1)) return false;
            part = part.subspan(sent);
        }
    }
    return true;
}

// SSL_shutdown returns 0 once its close_notify is sent, which counts as done; a negative result
// becomes -1, so waitAfter decides whether to wait and retry.
void TlsWire::closeGracefully() {
    // close_notify only: the peer's own is not awaited, the drain below drops it.
    if (ssl) retrying([this] { return SSL_shutdown(ssl.get()) >= 0 ? 1 : -1; }, idleMs);
    standin::closeGracefully(std::move(fd), wake);
}

void TlsWire::closeWithReset() {
    standin::closeWithReset(std::move(fd), wake);
}

void TlsWire::holdUntilGone() {
    standin::holdUntilGone(std::move(fd), wake);
}

// Polls only the wake descriptor: true when the whole time passed, false when the server signalled
// a stop.
bool TlsWire::rest(int milliseconds) {
    return waitFor(wake, POLLIN, wake, milliseconds) == WaitResult::TimedOut;
}

}  // namespace standin
