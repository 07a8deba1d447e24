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

// The classic request's wait when the current service stands behind it: one deadline
// from the click to the first byte of the classic answer, name lookup, connect and every
// redirect hop counted once. Once the answer has begun, the layer's own waits apply, so
// a slow picture that keeps coming, or pauses, still comes whole.
inline constexpr AnswerWait handOverWait{.answerMs = 8000};

// Today's HTTPS service: name lookup, connect, the proxy's tunnel and the TLS handshake
// within 5 s together; 5 s with no byte ends the exchange; the whole exchange, redirects
// included, ends within 15 s.
inline constexpr AnswerWait currentServiceWait{.receiveMs = 5000, .setupMs = 5000, .exchangeMs = 15000};

// With both services, today's exchange ends at the latest this long after the click,
// so the window takes input again within 20 s whatever either service does before its
// answer begins.
inline constexpr std::uint32_t lookupDeadlineMs = 19000;
