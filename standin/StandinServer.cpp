#include "standin/StandinServer.h"

#include "standin/Acceptor.h"
#include "standin/AnswerSource.h"
#include "standin/Connection.h"
#include "standin/LoopbackListener.h"
#include "standin/RequestLog.h"

#include <mutex>
#include <utility>

namespace standin {

namespace {

constexpr std::string_view accountNumber = "123456789";

}  // namespace

struct StandinServer::State {
    explicit State(std::filesystem::path folder)
        : answers(std::move(folder)),
          context{[this](const LoggedRequest& request) { log.record(request); },
                  [this](const LoggedRequest& request) { return answers.answerFor(request); }},
          acceptor([this](UniqueFd connection, int wakeFd) { serveConnection(std::move(connection), wakeFd, context); }) {}

    AnswerSource answers;
    RequestLog log;
    ConnectionContext context;
    Acceptor acceptor;  // last: its threads use the members above until it stops

    std::mutex lifecycle;      // serialises start() and stop()
    mutable std::mutex mutex;  // guards the three below
    std::string error;
    std::uint16_t port = 0;
    bool running = false;
};

StandinServer::StandinServer(std::filesystem::path folder) : state(std::make_unique<State>(std::move(folder))) {}

StandinServer::~StandinServer() {
    stop();
}

bool StandinServer::start(std::uint16_t port) {
    std::lock_guard lifecycle(state->lifecycle);
    std::lock_guard lock(state->mutex);
    if (state->running) {
        state->error = "already running";
        return false;
    }
    LoopbackListener listener = listenOnLoopback(port);
    if (!listener.socket.valid()) {
        state->error = std::move(listener.error);
        return false;
    }
    state->port = listener.port;
    if (!state->acceptor.start(std::move(listener.socket), state->error)) return false;
    state->running = true;
    return true;
}

void StandinServer::stop() {
    std::lock_guard lifecycle(state->lifecycle);
    {
        std::lock_guard lock(state->mutex);
        if (!state->running) return;
    }
    state->acceptor.stop();
    std::lock_guard lock(state->mutex);
    state->running = false;
}

bool StandinServer::running() const {
    std::lock_guard lock(state->mutex);
    return state->running;
}

std::uint16_t StandinServer::port() const {
    std::lock_guard lock(state->mutex);
    return state->port;
}

std::string StandinServer::lastError() const {
    std::lock_guard lock(state->mutex);
    return state->error;
}

std::string StandinServer::address(std::string_view uin) const {
    return proxyAddress() + "/cgi/svr/face/getface?type=1&me=" + std::string(accountNumber) + "&uin=" +
           std::string(uin);
}

std::string StandinServer::proxyAddress() const {
    return "http://127.0.0.1:" + std::to_string(port());
}

void StandinServer::setFolder(std::filesystem::path folder) {
    state->answers.setFolder(std::move(folder));
}

void StandinServer::setMisbehaviour(Misbehaviour how) {
    state->answers.setMisbehaviour(how);
}

void StandinServer::setReply(Reply reply) {
    state->answers.setReply(std::move(reply));
}

void StandinServer::clearReply() {
    state->answers.clearReply();
}

void StandinServer::setLogSink(std::function<void(const LoggedRequest&)> sink) {
    state->log.setSink(std::move(sink));
}

std::vector<LoggedRequest> StandinServer::requests() const {
    return state->log.requests();
}

void StandinServer::clearRequests() {
    state->log.clear();
}

bool StandinServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    return state->log.waitFor(count, timeout);
}

std::size_t StandinServer::acceptedConnections() const {
    return state->acceptor.accepted();
}

}  // namespace standin
