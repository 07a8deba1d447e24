#pragma once
// One GET through the WinINet layer as the download makes it, with deadlines set on its
// connection and the layer's own waits an hour, so that only the deadlines can end a
// stall. It runs on a thread of its own and the test waits for it a bounded time: a
// deadline not applied fails the test instead of holding it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

struct Waits {
    std::uint32_t answerMs = 0;
    std::uint32_t setupMs = 0;
    std::uint32_t exchangeMs = 0;
    std::uint32_t receiveMs = 0;  // WinINet's own wait for each next byte; 0: an hour
};

struct Outcome {
    bool answered = false;   // sendRequest succeeded
    std::string body;        // every byte the reads handed out
    bool endedWell = false;  // the last read was the body's good end
    std::chrono::steady_clock::duration took{};
    bool handlesClosed = false;  // only the root was open afterwards
    bool waitsTaken = false;     // the layer took every deadline set
};

// The exchange with host:port (secure: over TLS), when it ends within limit.
std::optional<Outcome> exchangeWithin(std::chrono::seconds limit, const char* host, std::uint16_t port, bool secure,
                                      Waits waits);

inline double seconds(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double>(span).count();
}
