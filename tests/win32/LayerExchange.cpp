/*
 * Runs one GET through the WinINet-backed layer and records what came of it, on a detached thread
 * so that a stall cannot hold the test. exchange opens the root, the connection and the request in
 * that order, sets the chosen deadlines on the connection, sends, and reads until a read fails or
 * returns zero bytes. It then closes the request and the connection and checks that only the root
 * is still open. exchangeWithin gets the Outcome back through a promise shared with that thread.
 */
#include "tests/win32/LayerExchange.h"

#include "desk/win32/WinInetInternet.h"

#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using internet::Handle;

// False when the layer refused the wait.
bool setWait(internet::WinInetInternet& layer, Handle connection, std::uint32_t option, std::uint32_t ms) {
    // A wait of 0 leaves the option unset and counts as taken. The result is false only when
    // setOption refuses.
    return ms == 0 || layer.setOption(connection, option, &ms, sizeof ms);
}

// One GET of host/path through the layer, as the download makes it, with the waits set
// on its connection; every handle but the root is closed after it.
Outcome exchange(const char* host, std::uint16_t port, bool secure, Waits waits) {
    // 3600000 ms is one hour for each of the layer's own waits, so only the deadlines set below
    // can cut a stall short.
    internet::WinInetInternet layer({3600000, 3600000});
    Outcome outcome;
    const auto start = Clock::now();
    const Handle root = layer.openRoot("tavimor-test", internet::accessDirect, nullptr, nullptr, 0);
    const Handle connection = layer.connect(root, host, port, "", "", internet::serviceHttp, 0, 0);
    // The && chain stops at the first refused deadline, so the deadlines after it are never set.
    outcome.waitsTaken = setWait(layer, connection, internet::optionAnswerDeadline, waits.answerMs) &&
                         setWait(layer, connection, internet::optionSetupDeadline, waits.setupMs) &&
                         setWait(layer, connection, internet::optionExchangeDeadline, waits.exchangeMs) &&
                         setWait(layer, connection, internet::optionReceiveTimeout, waits.receiveMs);
    const std::uint32_t flags =
        internet::flagReload | internet::flagNoCacheWrite | (secure ? internet::flagSecure : 0);
    const Handle request = layer.openRequest(connection, "GET", "/cgi/svr/face/getface?uin=1001", "HTTP/1.0",
                                             nullptr, nullptr, flags, 0);
    outcome.answered = layer.sendRequest(request, "Accept: */*\r\n\r\n", 15, nullptr, 0);
    while (outcome.answered) {
        char buffer[4096];
        std::uint32_t count = 0;
        if (!layer.readFile(request, buffer, sizeof buffer, count))
            break;
        // A successful read of zero bytes is the body's proper end. A failed read leaves endedWell
        // false, while the bytes read before it stay in body.
        if (count == 0) {
            outcome.endedWell = true;
            break;
        }
        outcome.body.append(buffer, count);
    }
    outcome.took = Clock::now() - start;
    layer.closeHandle(request);
    layer.closeHandle(connection);
    // The root is never closed here, so a count of 1 means every other handle was released.
    outcome.handlesClosed = layer.openHandleCount() == 1;
    return outcome;
}

}  // namespace

// The exchange's thread is left when it does not end in time.
std::optional<Outcome> exchangeWithin(std::chrono::seconds limit, const char* host, std::uint16_t port, bool secure,
                                      Waits waits) {
    auto result = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> done = result->get_future();
    // The host is copied into a string because the caller's pointer may no longer be valid while
    // the detached thread still runs.
    std::thread([result, name = std::string(host), port, secure, waits] {
        result->set_value(exchange(name.c_str(), port, secure, waits));
    }).detach();
    // When the limit passes, the thread keeps running. Its shared_ptr keeps the promise alive, so
    // set_value can still succeed later.
    if (done.wait_for(limit) != std::future_status::ready)
        return std::nullopt;
    return done.get();
}

