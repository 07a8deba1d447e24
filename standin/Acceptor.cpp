/*
 * Runs one accept thread. It waits for room under maxConnections, then polls the listening socket
 * together with the read end of a wake pipe, and hands each accepted connection to a worker thread
 * running serve. The counts and the stopping flag are kept under mutex, and changed is notified
 * when a worker ends or stop begins. stop writes a byte to the pipe, which makes its read end
 * readable for the accept thread and every worker. It then joins the accept thread before the
 * workers, because only that thread adds workers.
 */
#include "standin/Acceptor.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin {

Acceptor::Acceptor(Serve serveConnection) : serve(std::move(serveConnection)) {}

Acceptor::~Acceptor() {
    stop();
}

bool Acceptor::start(UniqueFd listener, std::string& error) {
    std::array<int, 2> pipeFds{};
    if (::pipe2(pipeFds.data(), O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // The descriptors are in place before the thread starts, because acceptLoop reads them.
    wakeRead.reset(pipeFds[0]);
    wakeWrite.reset(pipeFds[1]);
    listenFd = std::move(listener);
    {
        std::lock_guard lock(mutex);
        stopping = false;
        acceptedCount = 0;
    }
    try {
        acceptThread = std::thread([this] { acceptLoop(); });
    } catch (const std::system_error& failure) {
        error = failure.what();
        // No thread exists, so acceptThread stays unjoinable and a later stop() does nothing.
        closeDescriptors();
        return false;
    }
    return true;
}

void Acceptor::stop() {
    if (!acceptThread.joinable()) return;
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    const char wake = 's';
    // The write is retried only when a signal interrupted it.
    while (::write(wakeWrite.get(), &wake, 1) < 0 && errno == EINTR) {
    }
    acceptThread.join();
    // The workers are joined after the accept thread, so none can be added while this loop runs.
    for (Worker& worker : workers) worker.thread.join();
    workers.clear();
    closeDescriptors();
}

std::size_t Acceptor::accepted() const {
    std::lock_guard lock(mutex);
    return acceptedCount;
}

void Acceptor::acceptLoop() {
    for (;;) {
        joinFinishedWorkers();
        {
            std::unique_lock lock(mutex);
            // While 64 connections are being served this blocks, until a finishing worker's
            // notify_all or stop.
            changed.wait(lock, [this] { return stopping || active < maxConnections; });
            if (stopping) return;
        }
        // A timeout of -1 waits without limit for the listener or the wake pipe.
        const WaitResult ready = waitFor(listenFd.get(), POLLIN, wakeRead.get(), -1);
        if (ready == WaitResult::Stopped || ready == WaitResult::Failed) return;
        UniqueFd connection(::accept4(listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.valid()) {
            // Out of descriptors or memory: give the workers a moment to finish.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Waits at most 50 ms, on the wake pipe alone, so stop still ends the pause early.
                waitFor(wakeRead.get(), POLLIN, wakeRead.get(), 50);
            }
            continue;
        }
        startWorker(std::move(connection));
    }
}

void Acceptor::startWorker(UniqueFd connection) {
    {
        std::lock_guard lock(mutex);
        ++acceptedCount;
        ++active;
    }
    // The shared flag lets joinFinishedWorkers join only threads whose body has finished, so join
    // never blocks there.
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread thread([this, done, fd = std::move(connection)]() mutable {
            try {
                serve(std::move(fd), wakeRead.get());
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
        // The thread could not be made, so the count taken above is given back.
        std::lock_guard lock(mutex);
        --active;
    }
}

void Acceptor::joinFinishedWorkers() {
    for (auto it = workers.begin(); it != workers.end();) {
        // Finished threads are joined before each accept, so they do not pile up until stop.
        if (it->done->load()) {
            it->thread.join();
            it = workers.erase(it);
        } else {
            ++it;
        }
    }
}

void Acceptor::closeDescriptors() {
    listenFd.reset();
    wakeRead.reset();
    wakeWrite.reset();
}

}  // namespace standin
