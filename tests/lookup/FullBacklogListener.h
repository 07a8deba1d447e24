#pragma once
// A listener on 127.0.0.1 whose accept queue is full and never served: the kernel
// drops the opening packet of every further connection, so connecting to it neither
// succeeds nor fails until the client gives up.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

class FullBacklogListener {
public:
    FullBacklogListener() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof where;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&where), size) != 0 ||
            ::listen(listener, 0) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &size) != 0)
            return;
        address = where;
        // Queue connections until one hangs: from then on the queue takes no more.
        for (int tries = 0; tries < 16 && !full; ++tries)
            full = !connectsAtOnce();
    }
    ~FullBacklogListener() {
        for (const int client : clients)
            ::close(client);
        if (listener >= 0)
            ::close(listener);
    }
    FullBacklogListener(const FullBacklogListener&) = delete;
    FullBacklogListener& operator=(const FullBacklogListener&) = delete;

    // True once a connection to it hangs.
    bool ready() const { return full; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)); }

private:
    // Starts one more connection; false when it is still pending after a while.
    bool connectsAtOnce() {
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        if (client < 0)
            return true;
        clients.push_back(client);
        ::fcntl(client, F_SETFL, O_NONBLOCK);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        pollfd waiting{client, POLLOUT, 0};
        return ::poll(&waiting, 1, 300) > 0;
    }

    int listener = -1;
    sockaddr_in address{};
    std::vector<int> clients;
    bool full = false;
};
