#pragma once
// Small blocking-with-a-way-out socket helpers for the stand-in service. Every wait
// also watches the server's wake descriptor, so stopping the server ends any wait
// at once, whatever the peer does.
#include "bytes/ByteBlock.h"

#include <initializer_list>

namespace standin {

// Owns one file descriptor and closes it.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int owned) : fd(owned) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    int release();
    void reset(int newFd = -1);

private:
    int fd = -1;
};

enum class WaitResult { Ready, Stopped, TimedOut, Failed };

// Waits until fd reports one of events (POLLIN, POLLOUT; hang-ups and errors count
// as ready) or wakeFd becomes readable. timeoutMs < 0 waits for ever.
WaitResult waitFor(int fd, short events, int wakeFd, int timeoutMs);

// Sends every byte of the parts, in order, in as few calls as the socket takes.
// False when the peer is gone or the server stops first.
bool sendParts(int fd, std::initializer_list<ByteView> parts, int wakeFd);

// Ends our side (FIN), then reads and drops what the peer still sends until it
// closes, the server stops or a short grace time passes; then closes.
void closeGracefully(UniqueFd fd, int wakeFd);

// Waits until the bytes sent were taken by the peer's side (briefly), then closes
// with SO_LINGER 0 so the peer sees a reset.
void closeWithReset(UniqueFd fd, int wakeFd);

// Keeps the connection open, sending nothing, until the peer goes or the server
// stops; then closes.
void holdUntilGone(UniqueFd fd, int wakeFd);

}  // namespace standin
