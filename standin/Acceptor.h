#pragma once
// Accepting connections on a listening socket and serving each on a thread of its
// own, at most maxConnections at a time. Every thread is handed the wake descriptor,
// which becomes readable when stop() is called, so stopping ends their waits at once
// whatever the peers do.
#include "standin/SocketIo.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace standin {

class Acceptor {
public:
    static constexpr std::size_t maxConnections = 64;
    using Serve = std::function<void(UniqueFd connection, int wakeFd)>;

    explicit Acceptor(Serve serve);
    ~Acceptor();  // stops
    Acceptor(const Acceptor&) = delete;
    Acceptor& operator=(const Acceptor&) = delete;

    // Accepts on the listening socket (taken over) until stop(). False, with error
    // saying why, when the wake pipe or the accepting thread cannot be made.
    bool start(UniqueFd listener, std::string& error);
    // Wakes every thread, joins them all and closes the socket. Nothing when not started.
    void stop();
    std::size_t accepted() const;  // connections accepted since start()

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void acceptLoop();
    void startWorker(UniqueFd connection);
    void joinFinishedWorkers();
    void closeDescriptors();

    Serve serve;
    mutable std::mutex mutex;  // guards the counts and stopping
    std::condition_variable changed;
    std::size_t acceptedCount = 0;
    std::size_t active = 0;
    bool stopping = false;

    UniqueFd listenFd;
    UniqueFd wakeRead;
    UniqueFd wakeWrite;
    std::thread acceptThread;
    std::list<Worker> workers;  // the accept thread's, and stop()'s once it has joined it
};

}  // namespace standin
