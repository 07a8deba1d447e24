/*
 * A process-wide proxy on the loopback address for WinINet tests. The constructor binds to a port
 * the system picks, names it in http_proxy and https_proxy, and accepts connections on a detached
 * thread; each connection is served on a further detached thread. serve reads the request head,
 * counts it, copies the current answer under the lock and runs it, then closes the socket, so with
 * no answer set a client sees only the close. The answer and the count live in one ProxyState that
 * is never destroyed and is shared by all these threads.
 */
#include "tests/win32/LoopbackProxy.h"

#include <windows.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct ProxyState {
    std::mutex lock;
    LoopbackProxy::Answer answer;
    std::atomic<unsigned> requests{0};
};

// Kept to the very end: the threads serving connections may outlive static objects.
ProxyState& state() {
    static ProxyState& shared = *std::make_unique<ProxyState>().release();
    return shared;
}

// Reads one byte at a time so nothing after the blank line is consumed. On EOF or an error it
// returns whatever has arrived, possibly a partial head.
std::string readHead(SOCKET peer) {
    std::string head;
    char byte = 0;
    while (head.find("\r\n\r\n") == std::string::npos && recv(peer, &byte, 1, 0) == 1)
        head.push_back(byte);
    return head;
}

void serve(SOCKET peer) {
    LoopbackExchange exchange(peer, readHead(peer));
    ++state().requests;
    LoopbackProxy::Answer answer;
    {
        const std::lock_guard<std::mutex> guard(state().lock);
        // The answer is copied so it runs without holding the lock, and answerWith need not wait
        // for a slow answer to finish.
        answer = state().answer;
    }
    if (answer)
        answer(exchange);
    // Shutting down the send side first signals the end of the answer before the socket is closed.
    shutdown(peer, SD_SEND);
    closesocket(peer);
}

// Each variable is set both in the C runtime's copy of the environment and in the process
// environment. no_proxy is cleared in both, so that no host skips the proxy.
void setProxy(const std::string& address) {
    for (const char* variable : {"http_proxy", "https_proxy"}) {
        _putenv_s(variable, address.c_str());
        SetEnvironmentVariableA(variable, address.c_str());
    }
    _putenv_s("no_proxy", "");
    SetEnvironmentVariableA("no_proxy", nullptr);
}

}  // namespace

bool LoopbackExchange::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // A send may take only part of the bytes, so the loop sends the rest. A return of 0 or
        // less ends the loop with false.
        const int sent = ::send(peer, bytes.data(), static_cast<int>(bytes.size()), 0);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void LoopbackExchange::pause(std::chrono::milliseconds wait) { Sleep(static_cast<DWORD>(wait.count())); }

LoopbackProxy::LoopbackProxy() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // Port 0 in the address lets the system pick a free port, and getsockname then reads it back.
    // Any failure aborts, because the tests cannot run without the proxy.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    setProxy("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    // Each connection is served on a thread of its own, left to end with the process.
    std::thread([listener] {
        for (SOCKET peer; (peer = accept(listener, nullptr, nullptr)) != INVALID_SOCKET;)
            std::thread(serve, peer).detach();
    }).detach();
}

LoopbackProxy& LoopbackProxy::process() {
    static LoopbackProxy proxy;
    return proxy;
}

void LoopbackProxy::answerWith(Answer answer) {
    const std::lock_guard<std::mutex> guard(state().lock);
    state().answer = std::move(answer);
}

unsigned LoopbackProxy::requestCount() const { return state().requests; }
