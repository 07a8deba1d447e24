#include "standin/StandinServer.h"

#include "standin/Connection.h"
#include "standin/PictureFolder.h"
#include "standin/RequestHead.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {

namespace {

constexpr std::size_t maxConnections = 64;
constexpr std::string_view accountNumber = "123456789";

std::string errnoText(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

struct StandinServer::State {
    mutable std::mutex mutex;  // guards everything below up to the thread handles
    mutable std::condition_variable changed;
    std::filesystem::path folder;
    Misbehaviour folderHow = Misbehaviour::None;
    std::shared_ptr<const Reply> reply;
    std::function<void(const LoggedRequest&)> sink;
    std::vector<LoggedRequest> log;
    std::size_t accepted = 0;
    std::size_t active = 0;
    bool stopping = false;
    std::string error;
    std::uint16_t port = 0;
    bool running = false;

    std::mutex lifecycle;  // serialises start() and stop()
    UniqueFd listenFd;
    UniqueFd wakeRead;
    UniqueFd wakeWrite;
    std::thread acceptThread;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Worker> workers;  // the accept thread's, and stop()'s once it has joined it
    ConnectionContext context;
    PictureFolder pictures;

    Answer answerFor(const LoggedRequest& request);
    void record(const LoggedRequest& request);
    bool openListener(std::uint16_t wanted);
    void acceptLoop();
    void startWorker(UniqueFd connection);
    void joinFinishedWorkers();
};

Answer StandinServer::State::answerFor(const LoggedRequest& request) {
    std::shared_ptr<const Reply> scripted;
    std::filesystem::path from;
    Misbehaviour how = Misbehaviour::None;
    {
        std::lock_guard lock(mutex);
        scripted = reply;
        from = folder;
        how = folderHow;
    }
    if (scripted) return answerFromReply(std::move(scripted));
    const PictureQuery query = parsePictureTarget(request.target);
    if (!query.isPicture) return pageAnswer(404);
    std::optional<FolderPicture> picture = pictures.find(from, query.uin);
    if (!picture) return pageAnswer(404);
    if (picture->isRedirect) {
        Answer answer = redirectAnswer(*picture->bytes);
        answer.how = how;
        return answer;
    }
    Answer answer;
    answer.contentType = picture->contentType;
    answer.contentLength = std::to_string(picture->bytes->size());
    answer.body = how == Misbehaviour::NotFoundPage ? std::make_shared<const ByteBlock>() : picture->bytes;
    answer.how = how;
    return answer;
}

void StandinServer::State::record(const LoggedRequest& request) {
    std::function<void(const LoggedRequest&)> logSink;
    {
        std::lock_guard lock(mutex);
        log.push_back(request);
        logSink = sink;
    }
    changed.notify_all();
    if (logSink) logSink(request);
}

bool StandinServer::State::openListener(std::uint16_t wanted) {
    std::array<int, 2> pipeFds{};
    if (::pipe2(pipeFds.data(), O_CLOEXEC) != 0) {
        error = errnoText("pipe");
        return false;
    }
    wakeRead.reset(pipeFds[0]);
    wakeWrite.reset(pipeFds[1]);
    listenFd.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listenFd.valid()) {
        error = errnoText("socket");
        return false;
    }
    const int yes = 1;
    ::setsockopt(listenFd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(wanted);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = errnoText("bind 127.0.0.1:" + std::to_string(wanted));
        return false;
    }
    if (::listen(listenFd.get(), 128) != 0) {
        error = errnoText("listen");
        return false;
    }
    socklen_t length = sizeof address;
    if (::getsockname(listenFd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = errnoText("getsockname");
        return false;
    }
    port = ntohs(address.sin_port);
    return true;
}

void StandinServer::State::acceptLoop() {
    for (;;) {
        joinFinishedWorkers();
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return stopping || active < maxConnections; });
            if (stopping) return;
        }
        const WaitResult ready = waitFor(listenFd.get(), POLLIN, wakeRead.get(), -1);
        if (ready == WaitResult::Stopped || ready == WaitResult::Failed) return;
        UniqueFd connection(::accept4(listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.valid()) {
            // Out of descriptors or memory: give the workers a moment to finish.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                waitFor(wakeRead.get(), POLLIN, wakeRead.get(), 50);
            }
            continue;
        }
        startWorker(std::move(connection));
    }
}

void StandinServer::State::startWorker(UniqueFd connection) {
    {
        std::lock_guard lock(mutex);
        ++accepted;
        ++active;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread thread([this, done, fd = std::move(connection)]() mutable {
            try {
                serveConnection(std::move(fd), context);
            } catch (...) {
                // A connection that fails (out of memory) only ends itself.
            }
            {
                std::lock_guard lock(mutex);
                --active;
            }
            changed.notify_all();
            done->store(true);
        });
        workers.push_back(Worker{std::move(thread), done});
    } catch (...) {
        std::lock_guard lock(mutex);
        --active;
    }
}

void StandinServer::State::joinFinishedWorkers() {
    for (auto it = workers.begin(); it != workers.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = workers.erase(it);
        } else {
            ++it;
        }
    }
}

StandinServer::StandinServer(std::filesystem::path folder) : state(std::make_unique<State>()) {
    state->folder = std::move(folder);
    state->context.log = [s = state.get()](const LoggedRequest& request) { s->record(request); };
    state->context.answerFor = [s = state.get()](const LoggedRequest& request) { return s->answerFor(request); };
}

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
    if (!state->openListener(port)) {
        state->listenFd.reset();
        state->wakeRead.reset();
        state->wakeWrite.reset();
        return false;
    }
    state->context.wakeFd = state->wakeRead.get();
    state->stopping = false;
    state->accepted = 0;
    try {
        state->acceptThread = std::thread([s = state.get()] { s->acceptLoop(); });
    } catch (const std::system_error& failure) {
        state->error = failure.what();
        state->listenFd.reset();
        return false;
    }
    state->running = true;
    return true;
}

void StandinServer::stop() {
    std::lock_guard lifecycle(state->lifecycle);
    {
        std::lock_guard lock(state->mutex);
        if (!state->running) return;
        state->stopping = true;
    }
    state->changed.notify_all();
    const char wake = 's';
    while (::write(state->wakeWrite.get(), &wake, 1) < 0 && errno == EINTR) {
    }
    state->acceptThread.join();
    for (State::Worker& worker : state->workers) worker.thread.join();
    state->workers.clear();
    state->listenFd.reset();
    state->wakeRead.reset();
    state->wakeWrite.reset();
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
    std::lock_guard lock(state->mutex);
    state->folder = std::move(folder);
}

void StandinServer::setMisbehaviour(Misbehaviour how) {
    std::lock_guard lock(state->mutex);
    state->folderHow = how;
}

void StandinServer::setReply(Reply reply) {
    auto shared = std::make_shared<const Reply>(std::move(reply));
    std::lock_guard lock(state->mutex);
    state->reply = std::move(shared);
}

void StandinServer::clearReply() {
    std::lock_guard lock(state->mutex);
    state->reply.reset();
}

void StandinServer::setLogSink(std::function<void(const LoggedRequest&)> sink) {
    std::lock_guard lock(state->mutex);
    state->sink = std::move(sink);
}

std::vector<LoggedRequest> StandinServer::requests() const {
    std::lock_guard lock(state->mutex);
    return state->log;
}

void StandinServer::clearRequests() {
    std::lock_guard lock(state->mutex);
    state->log.clear();
}

bool StandinServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state->mutex);
    return state->changed.wait_for(lock, timeout, [&] { return state->log.size() >= count; });
}

std::size_t StandinServer::acceptedConnections() const {
    std::lock_guard lock(state->mutex);
    return state->accepted;
}

}  // namespace standin
