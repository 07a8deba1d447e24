/*
 * A TLS test client over a plain loopback TCP socket. It first asks the server for a CONNECT
 * tunnel in clear text, then runs an OpenSSL handshake on the same socket, trusting only the given
 * authority file, and after that sends and reads through TLS. Calls must come in order:
 * constructor, openTunnel, handshake, then send and the reads, because the SSL object is made only
 * in handshake. Every OpenSSL call that does not succeed goes through waitAfter. It either waits
 * for the socket so the caller retries, or turns the error into a StreamEnd that ends the call.
 */
#include "TlsClient.h"

#include "standin/SocketBio.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin::testing {

namespace {

// Polls for the wanted event and retries when a signal interrupts the wait. It is true only when
// the socket became ready within quiet; a timeout or a poll error gives false.
bool waitReady(int fd, short events, std::chrono::milliseconds quiet) {
    pollfd watch{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&watch, 1, static_cast<int>(quiet.count()));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}

}  // namespace

// A failed connect leaves fd at -1. The context verifies the peer against the given file alone, so
// a certificate signed by any other authority fails verification.
TlsClient::TlsClient(std::uint16_t port, const std::filesystem::path& trustedAuthority)
    : context(SSL_CTX_new(TLS_client_method())) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        fd = -1;
    }
    if (context) {
        SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
        SSL_CTX_load_verify_locations(context.get(), trustedAuthority.c_str(), nullptr);
    }
}

TlsClient::~TlsClient() {
    ssl.reset();
    if (fd >= 0) ::close(fd);
}

std::string TlsClient::openTunnel(std::string_view target) {
    const std::string request = "CONNECT " + std::string(target) + " HTTP/1.1\r\nHost: " + std::string(target) +
                                "\r\nProxy-Connection: Keep-Alive\r\n\r\n";
    // MSG_NOSIGNAL turns a peer that has closed into an error return instead of SIGPIPE. A short
    // send counts as failure and gives an empty status line.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return {};
    // Byte by byte: what follows the head is the server's TLS, not ours to take here.
    std::string head;
    char c = 0;
    while (!head.ends_with("\r\n\r\n") && waitReady(fd, POLLIN, RawClient::hangQuiet) && ::recv(fd, &c, 1, 0) == 1) {
        head += c;
    }
    // Keeps only the status line, for example "HTTP/1.1 200 Connection established". It is empty
    // when no reply came before the quiet limit.
    return head.substr(0, head.find("\r\n"));
}

// nullopt means "retry": the socket became ready for what OpenSSL asked for. A wait that times out
// gives StillOpen. A close_notify gives Closed, a reset socket gives Reset, and end of file
// without close_notify gives Truncated.
std::optional<StreamEnd> TlsClient::waitAfter(int result, std::chrono::milliseconds quiet) {
    const int error = SSL_get_error(ssl.get(), result);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        const bool ready = waitReady(fd, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, quiet);
        return ready ? std::nullopt : std::optional(StreamEnd::StillOpen);
    }
    if (error == SSL_ERROR_ZERO_RETURN) return StreamEnd::Closed;
    if (error == SSL_ERROR_SYSCALL && errno == ECONNRESET) return StreamEnd::Reset;
    if (error == SSL_ERROR_SSL && ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
        return StreamEnd::Truncated;
    }
    return StreamEnd::Failed;
}

Handshake TlsClient::handshake(std::string_view host) {
    Handshake outcome;
    // Each call makes a fresh SSL on the socket. If the context or BIO cannot be made, the outcome
    // stays not done.
    ssl.reset(context ? SSL_new(context.get()) : nullptr);
    BIO* bio = ssl ? newSocketBio(fd) : nullptr;
    if (bio == nullptr) return outcome;
    SSL_set_bio(ssl.get(), bio, bio);
    const std::string name(host);
    SSL_set_tlsext_host_name(ssl.get(), name.c_str());
    // Sets SNI so the server can pick a certificate, and sets the expected host name so a
    // mismatched certificate fails with a hostname-mismatch verify result.
    SSL_set1_host(ssl.get(), name.c_str());
    for (;;) {
        // Clearing the queue first means waitAfter's checks of the error queue see only this
        // call's errors.
        ERR_clear_error();
        const int result = SSL_connect(ssl.get());
        if (result == 1) {
            outcome.done = true;
            break;
        }
        if (waitAfter(result, RawClient::hangQuiet)) break;
    }
    // Read even after a failed handshake, so a test can tell which verification check rejected the
    // certificate.
    outcome.verifyResult = SSL_get_verify_result(ssl.get());
    return outcome;
}

bool TlsClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ERR_clear_error();
        std::size_t sent = 0;
        // SSL_write_ex may take only part of the bytes, so the loop drops what was sent and writes
        // the rest.
        const int result = SSL_write_ex(ssl.get(), bytes.data(), bytes.size(), &sent);
        if (result == 1) {
            bytes.remove_prefix(sent);
        } else if (waitAfter(result, RawClient::hangQuiet)) {
            return false;
        }
    }
    return true;
}

Received TlsClient::read(std::size_t count, std::chrono::milliseconds quiet) {
    Received received;
    std::array<std::uint8_t, 65536> buffer{};
    while (received.bytes.size() < count) {
        ERR_clear_error();
        // Resetting errno keeps a stale ECONNRESET from being read as a reset by waitAfter.
        errno = 0;
        std::size_t got = 0;
        const int result = SSL_read_ex(ssl.get(), buffer.data(), buffer.size(), &got);
        if (result == 1) {
            received.bytes.insert(received.bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
            continue;
        }
        if (const auto end = waitAfter(result, quiet)) {
            received.end = *end;
            return received;
        }
    }
    // Reached only once count bytes arrived; the stream is still usable.
    received.end = StreamEnd::StillOpen;
    return received;
}

Received TlsClient::readToEnd(std::chrono::milliseconds quiet) {
    // With SIZE_MAX the count is never reached, so only the stream's end or quiet stops the read.
    return read(SIZE_MAX, quiet);
}

Received TlsClient::readAtLeast(std::size_t count, std::chrono::milliseconds quiet) {
    return read(count, quiet);
}

Received TlsClient::readHeadAndBody(std::size_t bodyBytes, std::chrono::milliseconds quiet) {
    // Each read(1) returns once at least one byte arrived, possibly a whole buffer's worth; the
    // helper keeps calling it until the head and bodyBytes more are in.
    return readHeadAndBodyWith([&] { return read(1, quiet); }, bodyBytes);
}

std::string tunnelledGet(std::string_view host, std::string_view target) {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: " + std::string(host) +
           "\r\nUser-Agent: standin-test\r\nAccept: */*\r\n\r\n";
}

}  // namespace standin::testing
