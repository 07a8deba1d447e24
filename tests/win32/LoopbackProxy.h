#pragma once
// LoopbackProxy: a proxy of the test's own on 127.0.0.1 that answers as the test tells it,
// with the timing the test chooses: for each connection it reads the request head (a GET
// in absolute form, or a CONNECT) and hands it to the answer on a thread of its own. It
// stands in for a server that stalls, drips or cuts its answer short. WinINet keeps the
// proxy it reads first for the rest of the process, so there is one for the process,
// named in http_proxy and https_proxy; each test sets its answer.
#include <winsock2.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

class LoopbackExchange {
public:
    LoopbackExchange(SOCKET socket, std::string head) : peer(socket), requestHead(std::move(head)) {}
    const std::string& head() const { return requestHead; }
    bool send(std::string_view bytes);
    void pause(std::chrono::milliseconds wait);

private:
    SOCKET peer;
    std::string requestHead;
};

class LoopbackProxy {
public:
    using Answer = std::function<void(LoopbackExchange&)>;
    static LoopbackProxy& process();  // started on first use
    void answerWith(Answer answer);
    unsigned requestCount() const;

private:
    LoopbackProxy();
};
