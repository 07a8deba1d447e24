#pragma once
// ExchangeDeadlines: the deadlines set on a connection, as points in time, and which of
// them bounds a wait at each stage of an exchange. Nothing where none was set.
//
// The setup deadline may count from a later point than when it was set: a secure
// connection's from when the process's own TLS set-up was done (TlsWarmUp.h), as that
// set-up is local work and not a wait on the server. It then holds for as long as it
// allowed when it was set, and never past the answer or the exchange deadline.
#include <algorithm>
#include <chrono>
#include <optional>

namespace internet {

using SteadyTime = std::chrono::steady_clock::time_point;

struct ExchangeDeadlines {
    std::optional<SteadyTime> answer;    // until the last hop's answer head is in
    std::optional<SteadyTime> setup;     // until each connection is ready for its request
    std::chrono::milliseconds setupSpan{0};  // how long setup allowed when it was set
    std::optional<SteadyTime> exchange;  // until the body's last byte

    // How long a wait for the setup is asked again while the point it counts from is not
    // known yet.
    static constexpr std::chrono::milliseconds recheck{100};

    // While a request is sent and its answer awaited, on a connection that is or is not
    // ready yet. setupFrom: the earliest point the setup deadline counts from; nothing
    // while that point is still to come (the wait then ends within recheck, to be asked
    // again).
    std::optional<SteadyTime> whileAsking(bool connectionReady, std::optional<SteadyTime> setupFrom) const {
        return earliest(earliest(answer, exchange), connectionReady ? std::nullopt : setupUntil(setupFrom));
    }

    std::optional<SteadyTime> setupUntil(std::optional<SteadyTime> from) const {
        if (!setup)
            return std::nullopt;
        if (!from)
            return std::chrono::steady_clock::now() + recheck;
        return std::max(*setup, *from + setupSpan);
    }

    // While a body is awaited: receiveWait without a byte, and the exchange deadline.
    std::optional<SteadyTime> whileReading(std::chrono::milliseconds receiveWait) const {
        return earliest(exchange, std::chrono::steady_clock::now() + receiveWait);
    }

    static std::optional<SteadyTime> earliest(std::optional<SteadyTime> a, std::optional<SteadyTime> b) {
        if (!a || !b)
            return a ? a : b;
        return std::min(*a, *b);
    }
};

}  // namespace internet
