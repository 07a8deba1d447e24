/*
 * Keeps the server's working parts behind one pointer: an answer source, a request log and the TLS
 * fields are wired into a connection context whose callbacks the acceptor's threads call for each
 * connection. start() binds a loopback listener and hands its socket to the acceptor, and stop()
 * stops the acceptor before clearing the running flag. Setters forward to the answer source, the
 * log or the TLS fields, each guarded by its own lock, so they can run while connections are
 * served. A lifecycle mutex keeps start() and stop() from interleaving.
 */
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
    // The context's callbacks capture this and reach answers, log and the TLS fields, which are
    // declared before context and acceptor and so are constructed before them; the silent-tunnel
    // test is true only while the current service's misbehaviour is SilentTunnel.
    explicit State(std::filesystem::path folder)
        : answers(std::move(folder)),
          context{[this](const LoggedRequest& request) { log.record(request); },
                  [this](Service service, const LoggedRequest& request) { return answers.answerFor(service, request); },
                  [this](std::string_view host) { return tlsFor(host); },
                  [this] { return answers.misbehaviourOf(Service::Current) == Misbehaviour::SilentTunnel; }},
          acceptor([this](UniqueFd connection, int wakeFd) { serveConnection(std::move(connection), wakeFd, context); }) {}

    // Reads the credentials and the certificate choice under one lock, so a tunnel gets a matching
    // pair; null while no certificates are loaded.
    std::shared_ptr<SSL_CTX> tlsFor(std::string_view host) {
        std::lock_guard lock(tlsMutex);
        if (!credentials) return nullptr;
        // Shares the credentials' ownership: the context lives while a tunnel uses it.
        return std::shared_ptr<SSL_CTX>(credentials, credentials->context(certificate, host));
    }

    AnswerSource answers;
    RequestLog log;
    std::mutex tlsMutex;  // guards the two below
    std::shared_ptr<const TlsCredentials> credentials;
    CertificateChoice certificate = CertificateChoice::Good;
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

// Locks lifecycle before mutex, the same order stop() uses, so the two cannot deadlock.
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

// The state mutex is released before acceptor.stop(), so running(), port() and lastError() do not
// wait for the joins; lifecycle stays held, so start() cannot run in between, and running stays
// true until the acceptor has stopped.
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

// Built from port(), so before start() the address names port 0.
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

// The two services are set one after the other, not at once, so a request arriving in between may
// see only one of them changed.
void StandinServer::setMisbehaviour(Misbehaviour how) {
    setMisbehaviour(Service::Classic, how);
    setMisbehaviour(Service::Current, how);
}

void StandinServer::setMisbehaviour(Service service, Misbehaviour how) {
    state->answers.setMisbehaviour(service, how);
}

void StandinServer::setPauseMs(int milliseconds) {
    state->answers.setPauseMs(milliseconds);
}

void StandinServer::setReply(Reply reply) {
    setReply(Service::Classic, reply);
    // Classic gets a copy and Current the moved original, so the move has to come last.
    setReply(Service::Current, std::move(reply));
}

void StandinServer::setReply(Service service, Reply reply) {
    state->answers.setReply(service, std::move(reply));
}

void StandinServer::clearReply() {
    clearReply(Service::Classic);
    clearReply(Service::Current);
}

void StandinServer::clearReply(Service service) {
    state->answers.clearReply(service);
}

// Files are read outside every lock; the error goes under mutex because lastError() reads it
// there, and tunnels already holding the old credentials keep them alive through their shared
// pointers.
bool StandinServer::useCertificates(const std::filesystem::path& folder) {
    std::string error;
    std::shared_ptr<const TlsCredentials> loaded = TlsCredentials::load(folder, error);
    if (!loaded) {
        std::lock_guard lock(state->mutex);
        state->error = std::move(error);
        return false;
    }
    std::lock_guard lock(state->tlsMutex);
    state->credentials = std::move(loaded);
    return true;
}

void StandinServer::presentCertificate(CertificateChoice choice) {
    std::lock_guard lock(state->tlsMutex);
    state->certificate = choice;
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
