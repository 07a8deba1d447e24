/*
 * A blocking loopback TCP client for the server tests, plus helpers that build requests and split
 * raw answers. Every read goes through read, which waits up to the quiet time before each recv and
 * reports how the stream ended: StillOpen on silence or once enough bytes arrived, Closed on an
 * orderly close, Reset on ECONNRESET and Failed on other errors. readToEnd, readAtLeast and
 * readHeadAndBody only choose how many bytes to wait for. parseAnswer splits the bytes at the
 * first CRLF CRLF into a status line, lower-cased headers and a body.
 */
#include "RawClient.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin::testing {

RawClient::RawClient(std::uint16_t port) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // After a failed socket or connect, fd is -1.
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) close();
}

RawClient::~RawClient() {
    close();
}

void RawClient::close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Loops until every byte is sent, since send may take only part of it. MSG_NOSIGNAL makes writing
// to a closed peer return an error instead of raising SIGPIPE; a zero or failed send returns
// false.
bool RawClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

Received RawClient::readToEnd(std::chrono::milliseconds quiet) {
    // With SIZE_MAX as the count, only silence or the end of the stream stops the read.
    return read(SIZE_MAX, quiet);
}

Received RawClient::readAtLeast(std::size_t count, std::chrono::milliseconds quiet) {
    return read(count, quiet);
}

// Takes the read step as a function, so the loop does not depend on a socket. Each round checks
// for the blank line and at least bodyBytes after it: a head ending at byte 100 with bodyBytes 10
// needs 100 + 4 + 10 = 114 bytes. It stops with StillOpen once satisfied, or with the last read's
// end when a read brings nothing or the stream ended.
Received readHeadAndBodyWith(const std::function<Received()>& readMore, std::size_t bodyBytes) {
    static constexpr std::string_view headEnd = "\r\n\r\n";
    Received all;
    for (;;) {
        const auto end = std::search(all.bytes.begin(), all.bytes.end(), headEnd.begin(), headEnd.end());
        const auto bodyStart = end == all.bytes.end() ? end : end + static_cast<std::ptrdiff_t>(headEnd.size());
        if (end != all.bytes.end() && static_cast<std::size_t>(all.bytes.end() - bodyStart) >= bodyBytes) {
            all.end = StreamEnd::StillOpen;
            return all;
        }
        Received more = readMore();
        all.bytes.insert(all.bytes.end(), more.bytes.begin(), more.bytes.end());
        if (more.bytes.empty() || more.end != StreamEnd::StillOpen) {
            all.end = more.end;
            return all;
        }
    }
}

Received RawClient::readHeadAndBody(std::size_t bodyBytes, std::chrono::milliseconds quiet) {
    // read(1, ...) returns after the first recv that brings any bytes, so each round adds one
    // chunk of up to 64 KiB, which may run past bodyBytes.
    return readHeadAndBodyWith([&] { return read(1, quiet); }, bodyBytes);
}

Received RawClient::read(std::size_t count, std::chrono::milliseconds quiet) {
    Received received;
    std::array<std::uint8_t, 65536> buffer{};
    while (received.bytes.size() < count) {
        pollfd watch{fd, POLLIN, 0};
        // quiet limits each wait, not the whole read: every chunk that arrives starts the wait
        // again.
        const int ready = ::poll(&watch, 1, static_cast<int>(quiet.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            received.end = StreamEnd::StillOpen;
            return received;
        }
        const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) {
            received.end = StreamEnd::Closed;
            return received;
        }
        if (got < 0) {
            received.end = errno == ECONNRESET ? StreamEnd::Reset : StreamEnd::Failed;
            return received;
        }
        received.bytes.insert(received.bytes.end(), buffer.begin(), buffer.begin() + got);
    }
    received.end = StreamEnd::StillOpen;
    return received;
}

// parseAnswer stores names lower-cased, so callers must pass lower-case names.
std::optional<std::string> ParsedAnswer::header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

ParsedAnswer parseAnswer(const ByteBlock& bytes) {
    ParsedAnswer answer;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::size_t end = text.find("\r\n\r\n");
    // Without a blank line, hasHead stays false and all other fields stay empty.
    if (end == std::string_view::npos) return answer;
    answer.hasHead = true;
    answer.body.assign(bytes.begin() + static_cast<std::ptrdiff_t>(end + 4), bytes.end());
    // Keeps the CRLF that ends the last header line, so every line ends in CRLF and the loop's
    // find always succeeds.
    std::string_view head = text.substr(0, end + 2);
    bool first = true;
    while (!head.empty()) {
        const std::size_t lineEnd = head.find("\r\n");
        const std::string_view line = head.substr(0, lineEnd);
        head.remove_prefix(lineEnd + 2);
        if (first) {
            answer.statusLine = std::string(line);
            first = false;
            continue;
        }
        const std::size_t colon = line.find(':');
        std::string name(line.substr(0, colon));
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // A line without a colon becomes a header whose name is the whole line and whose value is
        // empty.
        std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        // A repeated header keeps its last value.
        answer.headers[name] = std::string(value);
    }
    return answer;
}

std::string getRequest(std::string_view target, std::string_view version) {
    // The Host header is fixed whatever the target; version comes from the caller or the header's
    // default.
    return "GET " + std::string(target) + " " + std::string(version) + "\r\nHost: face1.qun.qq.com\r\n\r\n";
}

ByteBlock bytesOf(std::string_view text) {
    return ByteBlock(text.begin(), text.end());
}

}  // namespace standin::testing
