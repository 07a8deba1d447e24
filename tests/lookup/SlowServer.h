#pragma once
// A server on 127.0.0.1 that answers one request slowly: after reading the request
// head it sends its answer in pieces, each after a pause, then closes. Used as the
// http proxy, it plays a classic host whose picture keeps coming, a little at a time.
#include "bytes/ByteBlock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class SlowServer {
public:
    // answer: the whole answer (status line, headers, body), sent in `pieces` parts,
    // each after `pause`.
    SlowServer(ByteBlock answer, int pieces, std::chrono::milliseconds pause)
        : bytes(std::move(answer)), pieceCount(pieces), gap(pause) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof where;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
            ::listen(listener, 4) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &size) != 0)
            return;
        port = ntohs(where.sin_port);
        worker = std::thread([this] { serveOne(); });
    }
    ~SlowServer() {
        stopping = true;
        if (worker.joinable())
            worker.join();
        if (listener >= 0)
            ::close(listener);
    }
    SlowServer(const SlowServer&) = delete;
    SlowServer& operator=(const SlowServer&) = delete;

    std::string proxyAddress() const { return "http://127.0.0.1:" + std::to_string(port); }
    // The request head it read ("GET http://... HTTP/1.0\r\n..."), once it has.
    std::string requestHead() const { return requestCopy.load() ? *requestCopy.load() : std::string(); }
    bool started() const { return port != 0; }

private:
    bool waitReadable(int fd) const {
        pollfd waiting{fd, POLLIN, 0};
        while (!stopping) {
            if (::poll(&waiting, 1, 100) > 0)
                return true;
        }
        return false;
    }

    void serveOne() {
        if (!waitReadable(listener))
            return;
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            return;
        std::string head;
        char chunk[1024];
        while (head.find("\r\n\r\n") == std::string::npos && waitReadable(client)) {
            const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            head.append(chunk, static_cast<std::size_t>(got));
        }
        request = head;
        requestCopy = &request;
        const std::size_t piece = (bytes.size() + static_cast<std::size_t>(pieceCount) - 1) /
                                  static_cast<std::size_t>(pieceCount);
        for (std::size_t at = 0; at < bytes.size() && !stopping; at += piece) {
            std::this_thread::sleep_for(gap);
            const std::size_t count = std::min(piece, bytes.size() - at);
            if (::send(client, bytes.data() + at, count, MSG_NOSIGNAL) < 0)
                break;
        }
        ::close(client);
    }

    ByteBlock bytes;
    int pieceCount;
    std::chrono::milliseconds gap;
    int listener = -1;
    std::uint16_t port = 0;
    std::string request;
    std::atomic<const std::string*> requestCopy{nullptr};
    std::atomic<bool> stopping{false};
    std::thread worker;
};
