// The WinINet layer's deadlines against a proxy of the test's own (LoopbackProxy) that
// answers late, drips, stays silent after the tunnel opens, redirects slowly or cuts its
// body short; each exchange is one of LayerExchange.h, where only the deadlines can end
// a stall.
#include "desk/win32/TlsWarmUp.h"
#include "tests/win32/LayerExchange.h"
#include "tests/win32/LoopbackProxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::string head(std::size_t contentLength) {
    return "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(contentLength) +
           "\r\n\r\n";
}

const std::string firstHalf(333, 'a');
const std::string secondHalf(333, 'b');

TEST(WinInetBounded, TheAnswerDeadlineEndsWhenTheAnswerHasBegunAndAPausingBodyComesWhole) {
    struct Case {
        const char* name;
        std::chrono::milliseconds headAfter;
        std::chrono::milliseconds bodyPause;
        bool whole;
        double atLeast, below;  // seconds the exchange takes
    };
    // 8 s to the answer, as the classic request has with the current service behind it.
    const Case cases[] = {
        {"the head at once, the body pausing 7 s halfway", 200ms, 7000ms, true, 7.0, 12.0},
        {"the head after 3 s, the body pausing 7 s halfway", 3000ms, 7000ms, true, 10.0, 15.0},
        {"no head for 12 s", 12000ms, 0ms, false, 8.0, 9.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackProxy::process().answerWith([c](LoopbackExchange& peer) {
            peer.pause(c.headAfter);
            peer.send(head(666) + firstHalf);
            peer.pause(c.bodyPause);
            peer.send(secondHalf);
        });
        const auto outcome = exchangeWithin(20s, "face1.qun.qq.com", 80, false, Waits{8000, 0, 0});
        ASSERT_TRUE(outcome) << "still waiting after 20 s";
        EXPECT_TRUE(outcome->waitsTaken);
        EXPECT_EQ(outcome->answered, c.whole);
        EXPECT_EQ(outcome->body, c.whole ? firstHalf + secondHalf : "");
        EXPECT_EQ(outcome->endedWell, c.whole);
        EXPECT_GE(seconds(outcome->took), c.atLeast);
        EXPECT_LT(seconds(outcome->took), c.below);
    }
}

TEST(WinInetBounded, TheSetupDeadlineEndsATunnelThatStaysSilentOrNeverOpens) {
    struct Case {
        const char* name;
        const char* answerToConnect;  // then silence
    };
    for (const Case& c : {Case{"silent after the tunnel opens", "HTTP/1.1 200 Connection established\r\n\r\n"},
                          Case{"no answer to CONNECT", ""}}) {
        SCOPED_TRACE(c.name);
        LoopbackProxy::process().answerWith([c](LoopbackExchange& peer) {
            peer.send(c.answerToConnect);
            peer.pause(60s);
        });
        const auto outcome = exchangeWithin(20s, "q1.qlogo.cn", 443, true, Waits{0, 5000, 15000});
        ASSERT_TRUE(outcome) << "still waiting after 20 s";
        EXPECT_TRUE(outcome->waitsTaken);
        EXPECT_FALSE(outcome->answered);
        EXPECT_TRUE(outcome->handlesClosed);
        EXPECT_GE(seconds(outcome->took), 5.0);
        EXPECT_LT(seconds(outcome->took), 6.5);
    }
}

// Under Wine, WinINet asserts when a handshake through the tunnel fails (here at its own
// 1 s receive time-out), which would end this process; the layer lets only WinINet's
// thread end, and the request fails at the setup deadline.
TEST(WinInetBounded, ATlsHandshakeFailingInTheTunnelLeavesTheProcessRunning) {
    LoopbackProxy::process().answerWith([](LoopbackExchange& peer) {
        peer.send("HTTP/1.1 200 Connection established\r\n\r\n");
        peer.pause(60s);
    });
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto outcome = exchangeWithin(20s, "q1.qlogo.cn", 443, true, Waits{0, 3000, 15000, 1000});
        ASSERT_TRUE(outcome) << "still waiting after 20 s";
        EXPECT_TRUE(outcome->waitsTaken);
        EXPECT_FALSE(outcome->answered);
        EXPECT_GE(seconds(outcome->took), 1.0);
        EXPECT_LT(seconds(outcome->took), 4.5);
    }
}

TEST(WinInetBounded, AConnectionReadyInTimeIsNotCutByTheSetupDeadlineWhileItsAnswerComes) {
    LoopbackProxy::process().answerWith([](LoopbackExchange& peer) {
        peer.pause(2500ms);
        peer.send(head(666) + firstHalf + secondHalf);
    });
    const auto outcome = exchangeWithin(20s, "face1.qun.qq.com", 80, false, Waits{0, 1000, 0});
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->answered);
    EXPECT_EQ(outcome->body, firstHalf + secondHalf);
    EXPECT_TRUE(outcome->endedWell);
}

TEST(WinInetBounded, TheExchangeDeadlineEndsADrippingBodyWithTheBytesThatCame) {
    LoopbackProxy::process().answerWith([](LoopbackExchange& peer) {
        peer.send(head(100));
        for (int i = 0; i < 100 && peer.send("x"); ++i)
            peer.pause(500ms);
    });
    const auto outcome = exchangeWithin(20s, "q1.qlogo.cn", 80, false, Waits{0, 5000, 3000});
    ASSERT_TRUE(outcome) << "still waiting after 20 s";
        EXPECT_TRUE(outcome->waitsTaken);
    EXPECT_TRUE(outcome->answered);
    EXPECT_FALSE(outcome->endedWell);
    EXPECT_GE(outcome->body.size(), 4u);
    EXPECT_LE(outcome->body.size(), 8u);
    EXPECT_EQ(outcome->body, std::string(outcome->body.size(), 'x'));
    EXPECT_GE(seconds(outcome->took), 3.0);
    EXPECT_LT(seconds(outcome->took), 4.5);
}

TEST(WinInetBounded, RedirectHopsShareOneAnswerDeadline) {
    // Each hop answers after 1 s with a redirect to the next; the sixth request would
    // have the picture, 6 s after the first.
    LoopbackProxy::process().answerWith([](LoopbackExchange& peer) {
        const auto at = peer.head().find("uin=");
        const int uin = at == std::string::npos ? 0 : std::stoi(peer.head().substr(at + 4));
        peer.pause(1000ms);
        if (uin < 1006)
            peer.send("HTTP/1.0 302 Found\r\nLocation: /cgi/svr/face/getface?uin=" + std::to_string(uin + 1) +
                      "\r\nContent-Length: 0\r\n\r\n");
        else
            peer.send(head(666) + firstHalf + secondHalf);
    });
    const unsigned before = LoopbackProxy::process().requestCount();
    const auto outcome = exchangeWithin(20s, "face1.qun.qq.com", 80, false, Waits{3500, 0, 0});
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->waitsTaken);
    EXPECT_FALSE(outcome->answered);
    EXPECT_GE(seconds(outcome->took), 3.5);
    EXPECT_LT(seconds(outcome->took), 4.8);
    // The fourth request goes out about 3 s after the first, the fifth never.
    EXPECT_GE(LoopbackProxy::process().requestCount() - before, 3u);
    EXPECT_LE(LoopbackProxy::process().requestCount() - before, 4u);
}

TEST(WinInetBounded, ABodyEndsWellOnlyWhenItHasTheBytesItsHeadDeclares) {
    struct Case {
        const char* name;
        std::string answer;  // then the connection closes
        std::string body;
        bool endedWell;
    };
    const Case cases[] = {
        {"whole", head(666) + firstHalf + secondHalf, firstHalf + secondHalf, true},
        {"cut at half", head(666) + firstHalf, firstHalf, false},
        {"cut before a byte", head(666), "", false},
        {"no length, ended by the close", "HTTP/1.0 200 OK\r\n\r\n" + firstHalf, firstHalf, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackProxy::process().answerWith([c](LoopbackExchange& peer) { peer.send(c.answer); });
        const auto outcome = exchangeWithin(20s, "face1.qun.qq.com", 80, false, Waits{8000, 0, 0});
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->answered);
        EXPECT_EQ(outcome->body, c.body);
        EXPECT_EQ(outcome->endedWell, c.endedWell);
        EXPECT_TRUE(outcome->handlesClosed);
    }
}


// The process's own TLS set-up (TlsWarmUp.h) is local work, not the service's silence: a
// secure connection's setup deadline counts from when it ended, and the exchange deadline
// bounds the whole however long it runs. Each test runs in a process of its own, so each
// starts the process's one warm-up.
void silentAfterTheTunnel() {
    LoopbackProxy::process().answerWith([](LoopbackExchange& peer) {
        peer.send("HTTP/1.1 200 Connection established\r\n\r\n");
        peer.pause(60s);
    });
}

TEST(WinInetBoundedWarmUp, TheSetupDeadlineCountsFromTheEndOfTheProcesssTlsWarmUp) {
    silentAfterTheTunnel();
    ASSERT_TRUE(internet::startTlsWarmUp([] { std::this_thread::sleep_for(2s); }));
    const auto outcome = exchangeWithin(20s, "q1.qlogo.cn", 443, true, Waits{0, 3000, 15000});
    ASSERT_TRUE(outcome) << "still waiting after 20 s";
    EXPECT_TRUE(outcome->waitsTaken);
    EXPECT_FALSE(outcome->answered);
    EXPECT_TRUE(outcome->handlesClosed);
    EXPECT_GE(seconds(outcome->took), 4.8);  // the warm-up's 2 s, then the setup's 3 s
    EXPECT_LT(seconds(outcome->took), 6.5);
}

TEST(WinInetBoundedWarmUp, AWarmUpThatDoesNotEndLeavesTheExchangeDeadlineInForce) {
    silentAfterTheTunnel();
    ASSERT_TRUE(internet::startTlsWarmUp([] { std::this_thread::sleep_for(8s); }));  // past the exchange
    EXPECT_FALSE(internet::startTlsWarmUp([] {}));  // once per process
    const auto outcome = exchangeWithin(20s, "q1.qlogo.cn", 443, true, Waits{0, 3000, 5000});
    ASSERT_TRUE(outcome) << "still waiting after 20 s";
    EXPECT_FALSE(outcome->answered);
    EXPECT_TRUE(outcome->handlesClosed);
    EXPECT_GE(seconds(outcome->took), 5.0);
    EXPECT_LT(seconds(outcome->took), 6.5);
}

}  // namespace
