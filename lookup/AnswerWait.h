#pragma once
// How long a download waits for the server: to take the connection, and for each
// next byte of the answer. 0 leaves the internet layer's own time-out.
#include <cstdint>

struct AnswerWait {
    std::uint32_t connectMs = 0;
    std::uint32_t receiveMs = 0;
};

// The classic request's wait when the current service stands behind it: a classic
// host that takes no connection, or takes it and sends nothing, hands over to the
// current service within ten seconds. A slow answer that keeps coming is still taken.
inline constexpr AnswerWait handOverWait{4000, 5000};
