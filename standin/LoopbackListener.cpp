#include "standin/LoopbackListener.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace standin {

namespace {

constexpr int backlog = 128;

LoopbackListener failed(std::string what) {
    LoopbackListener listener;
    // Call this straight after the failing system call, so errno still holds that call's code.
    listener.error = std::move(what) + ": " + std::strerror(errno);
    return listener;
}

}  // namespace

LoopbackListener listenOnLoopback(std::uint16_t port) {
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid()) return failed("socket");
    const int yes = 1;
    ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return failed("bind 127.0.0.1:" + std::to_string(port));
    }
    if (::listen(socket.get(), backlog) != 0) return failed("listen");
    // getsockname is what reveals the chosen port: asking for 0 binds some free port such as
    // 40123, which comes back in network order and ntohs turns into 40123.
    socklen_t length = sizeof address;
    if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return failed("getsockname");
    }
    LoopbackListener listener;
    listener.socket = std::move(socket);
    listener.port = ntohs(address.sin_port);
    return listener;
}

}  // namespace standin
