#pragma once
// How long a download waits for the server. connectMs and receiveMs are the internet
// layer's own waits: to take the connection, and for each next byte of the answer.
// answerMs, setupMs and exchangeMs are deadlines for the whole exchange, redirect hops
// included, counted from when the download starts: to the answer's first byte, to a
// connection ready for the request, and to the body's last byte. 0 leaves each unset.
#include <cstdint>

struct AnswerWait {
    std::uint32_t connectMs = 0;
    std::uint32_t receiveMs = 0;
    std::uint32_t answerMs = 0;
    std::uint32_t setupMs = 0;
    std::uint32_t exchangeMs = 0;
};

// The classic request's wait when the current service stands behind it: a classic
// host that takes no connection, or takes it and sends nothing, hands over to the
// current service within ten seconds. A slow answer that keeps coming is still taken.
inline constexpr AnswerWait handOverWait{4000, 5000};
