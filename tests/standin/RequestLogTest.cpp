// Every request is logged as it arrived: the request line and each header line.
#include "RawClient.h"
#include "standin/StandinServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

namespace standin::testing {
namespace {

using namespace std::chrono_literals;

// Sends the request byte for byte and checks that the log keeps each line exactly as sent,
// including the header with extra inner and trailing spaces. The header() lookup ignores the
// name's case and trims the value. The sink must see the same request line exactly once.
TEST(RequestLog, HoldsTheRequestLineAndEveryHeaderAsSent) {
    StandinServer server;
    std::mutex seenMutex;
    std::vector<std::string> seenBySink;
    // The sink can be called from the server's own thread, so the vector is guarded by the mutex
    // and read under it at the end.
    server.setLogSink([&](const LoggedRequest& request) {
        std::lock_guard lock(seenMutex);
        seenBySink.push_back(request.requestLine);
    });
    ASSERT_TRUE(server.start());
    const std::string target = "http://face1.qun.qq.com/cgi/svr/face/getface?type=4&me=123456789&uin=-5";
    RawClient client(server.port());
    ASSERT_TRUE(client.send("GET " + target +
                            " HTTP/1.0\r\n"
                            "Accept: */*\r\n"
                            "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
                            "Host: face1.qun.qq.com\r\n"
                            "X-Spaced:   two  words \r\n"
                            "\r\n"));
    // Reading to the end waits for the server's answer, so the request has been received before
    // the log is checked.
    client.readToEnd();

    ASSERT_TRUE(server.waitForRequests(1, 5s));
    const std::vector<LoggedRequest> log = server.requests();
    ASSERT_EQ(log.size(), 1u);
    const LoggedRequest& request = log.front();
    EXPECT_EQ(request.requestLine, "GET " + target + " HTTP/1.0");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, target);
    EXPECT_EQ(request.version, "HTTP/1.0");
    EXPECT_EQ(request.headers,
              (std::vector<std::string>{"Accept: */*", "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)",
                                        "Host: face1.qun.qq.com", "X-Spaced:   two  words "}));
    EXPECT_EQ(request.header("user-agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    // The name matches in any case, and the value loses its outer spaces while the double space
    // inside stays.
    EXPECT_EQ(request.header("X-SPACED"), "two  words");
    EXPECT_EQ(request.header("Referer"), std::nullopt);
    std::lock_guard lock(seenMutex);
    EXPECT_EQ(seenBySink, std::vector<std::string>{request.requestLine});
}

// Three connections, each with one request made one after another. The log keeps them in arrival
// order, and getRequest's only header is Host.
TEST(RequestLog, KeepsRequestsInOrderAndCanBeCleared) {
    StandinServer server;
    ASSERT_TRUE(server.start());
    for (const char* uin : {"1", "2", "3"}) {
        RawClient client(server.port());
        ASSERT_TRUE(client.send(getRequest("/cgi/svr/face/getface?uin=" + std::string(uin))));
        client.readToEnd();
    }
    ASSERT_TRUE(server.waitForRequests(3, 5s));
    const std::vector<LoggedRequest> log = server.requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].target, "/cgi/svr/face/getface?uin=3");
    EXPECT_EQ(log[2].headers, std::vector<std::string>{"Host: face1.qun.qq.com"});
    server.clearRequests();
    EXPECT_TRUE(server.requests().empty());
    // After clearing, the wait counts from the emptied log, so waiting for one entry times out and
    // gives false.
    EXPECT_FALSE(server.waitForRequests(1, 10ms));
}

TEST(RequestLog, LogsEvenARequestItCannotServe) {
    StandinServer server;
    ASSERT_TRUE(server.start());
    RawClient client(server.port());
    // A request line with no method, target or version is still logged as it came, with an empty
    // method.
    ASSERT_TRUE(client.send("NONSENSE\r\nX: y\r\n\r\n"));
    client.readToEnd();
    ASSERT_TRUE(server.waitForRequests(1, 5s));
    EXPECT_EQ(server.requests().front().requestLine, "NONSENSE");
    EXPECT_EQ(server.requests().front().headers, std::vector<std::string>{"X: y"});
    EXPECT_EQ(server.requests().front().method, "");
}

}  // namespace
}  // namespace standin::testing
