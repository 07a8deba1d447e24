#pragma once
// ExchangeDeadlines: the deadlines set on a connection, as points in time, and which of
// them bounds a wait at each stage of an exchange. Nothing where none was set.
#include <algorithm>
#include <chrono>
#include <optional>

namespace internet {

using SteadyTime = std::chrono::steady_clock::time_point;

struct ExchangeDeadlines {
    std::optional<SteadyTime> answer;    // until the last hop's answer head is in
    std::optional<SteadyTime> setup;     // until each connection is ready for its request
    std::optional<SteadyTime> exchange;  // until the body's last byte

    // While a request is sent and its answer awaited, on a connection that is or is not
    // ready yet.
    std::optional<SteadyTime> whileAsking(bool connectionReady) const {
        return earliest(earliest(answer, exchange), connectionReady ? std::nullopt : setup);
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
