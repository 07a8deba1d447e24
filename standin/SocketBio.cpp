/*
 * Defines an OpenSSL BIO method whose reads and writes go straight to a socket descriptor kept in
 * the BIO's data pointer. Each call is non-blocking. A would-block sets the BIO's retry flags, and
 * a zero-byte read marks end of stream for the control callback to report. newSocketBio builds the
 * method table once, on first use, and attaches each new BIO to its fd.
 */
#include "standin/SocketBio.h"

#include <cerrno>
#include <cstdint>

#include <sys/socket.h>

namespace standin {

namespace {

int fdOf(BIO* bio) {
    // The data pointer holds the descriptor number itself, not a pointer to anything. The BIO owns
    // nothing, so freeing it leaves the socket open.
    return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio)));
}

bool wouldBlock() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

int writeBytes(BIO* bio, const char* data, std::size_t size, std::size_t* written) {
    // Retry flags are cleared first, so a "retry" left from an earlier call does not outlive a
    // success or a hard error.
    BIO_clear_retry_flags(bio);
    for (;;) {
        // MSG_DONTWAIT makes each send non-blocking even on a blocking descriptor. MSG_NOSIGNAL
        // turns a gone peer into EPIPE instead of SIGPIPE.
        const ssize_t sent = ::send(fdOf(bio), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            *written = static_cast<std::size_t>(sent);
            return 1;
        }
        if (errno == EINTR) continue;
        // Without the retry flag, a return of 0 reads to OpenSSL as a hard failure.
        if (wouldBlock()) BIO_set_retry_write(bio);
        return 0;
    }
}

int readBytes(BIO* bio, char* data, std::size_t size, std::size_t* got) {
    BIO_clear_retry_flags(bio);
    for (;;) {
        const ssize_t received = ::recv(fdOf(bio), data, size, MSG_DONTWAIT);
        if (received > 0) {
            *got = static_cast<std::size_t>(received);
            return 1;
        }
        if (received < 0 && errno == EINTR) continue;
        if (received < 0 && wouldBlock()) BIO_set_retry_read(bio);
        // A zero-byte recv means the peer closed. This flag is what BIO_CTRL_EOF later reports.
        if (received == 0) BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
        return 0;
    }
}

// Flushing has nothing to do; "at the end?" tells the session a stream cut short
// from a broken one.
long control(BIO* bio, int command, long, void*) {
    if (command == BIO_CTRL_FLUSH) return 1;
    if (command == BIO_CTRL_EOF) return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0 ? 1 : 0;
    // Every other control command answers 0.
    return 0;
}

int create(BIO* bio) {
    // Marking the BIO initialised at creation makes it usable at once, as there is no per-BIO
    // state to set up.
    BIO_set_init(bio, 1);
    return 1;
}

BIO_METHOD* makeMethod() {
    // A fresh type index combined with the source/sink class.
    BIO_METHOD* method = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "standin socket");
    if (method == nullptr) return nullptr;
    BIO_meth_set_write_ex(method, writeBytes);
    BIO_meth_set_read_ex(method, readBytes);
    BIO_meth_set_ctrl(method, control);
    BIO_meth_set_create(method, create);
    return method;
}

}  // namespace

BIO* newSocketBio(int fd) {
    // Made once and kept for the life of the process, as OpenSSL's own methods are.
    static BIO_METHOD* const method = makeMethod();
    // A failed makeMethod is also kept in the static, so every later call returns nullptr as well.
    if (method == nullptr) return nullptr;
    BIO* bio = BIO_new(method);
    if (bio != nullptr) BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
    return bio;
}

}  // namespace standin
