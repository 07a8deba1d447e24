// Whether a body came whole, as the real internet layer tells it against the stand-in on
// 127.0.0.1: the layer's own reads (a cut body ends in a failed read after the bytes
// that came) and downloadBody's flag; the receive wait counted from the last bytes; and
// the whole-exchange deadlines.
#include "SlowServer.h"
#include "desk/qt/CurlInternet.h"
#include "lookup/DownloadBytes.h"
#include "standin/StandinServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using standin::Misbehaviour;
using standin::Reply;
using standin::patternBytes;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The layer's receive wait in these tests, unless a test says otherwise.
const milliseconds quietLimit{800};

void clearProxyVariables() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
        unsetenv(name);
}

// What the layer's own reads of one GET gave: the bytes, and whether a read failed.
struct LayerRead {
    bool sent = false;
    ByteBlock bytes;
    bool failed = false;
};

LayerRead readThroughLayer(internet::CurlInternet& curl, std::uint16_t port) {
    using namespace internet;
    LayerRead result;
    const Handle root = curl.openRoot("test", accessDirect, nullptr, nullptr, 0);
    const Handle connection = curl.connect(root, "127.0.0.1", port, "", "", serviceHttp, 0, 0);
    const Handle request = curl.openRequest(connection, "GET", "/x", "HTTP/1.0", nullptr, nullptr, 0, 0);
    result.sent = curl.sendRequest(request, nullptr, 0, nullptr, 0);
    while (result.sent) {
        std::uint8_t buffer[4096];
        std::uint32_t count = 0;
        if (!curl.readFile(request, buffer, sizeof buffer, count)) {
            result.failed = true;
            break;
        }
        if (count == 0)
            break;
        result.bytes.insert(result.bytes.end(), buffer, buffer + count);
    }
    for (const Handle handle : {request, connection, root})
        curl.closeHandle(handle);
    return result;
}

class WholeBody : public testing::Test {
protected:
    void SetUp() override {
        clearProxyVariables();
        ASSERT_TRUE(server.start()) << server.lastError();
    }
    void TearDown() override { clearProxyVariables(); }

    DownloadedBody download(AnswerWait wait = {}) {
        return downloadBody(("http://127.0.0.1:" + std::to_string(server.port()) + "/x").c_str(), root, wait);
    }

    standin::StandinServer server;
    internet::CurlInternet curl{internet::Timeouts{std::chrono::seconds(5), quietLimit}};
    InternetRoot root{curl};
};

// A body shorter than its Content-Length, cut by a reset, or stalled past the receive
// wait is a failed read once its bytes are handed out, and not whole; a body the close
// ends with no length declared is whole.
TEST_F(WholeBody, ACutBodyEndsInAFailedReadAfterItsBytes) {
    struct Case {
        const char* name;
        Reply reply;
        ByteBlock bytes;
        bool whole;
    };
    const ByteBlock body = patternBytes(300000, 3);
    const ByteBlock firstHalf(body.begin(), body.begin() + 150000);
    const Case cases[] = {
        {"honest length", Reply::withBody(body), body, true},
        {"no length, the close ends it", Reply::misbehaving(Misbehaviour::NoContentLength, body), body, true},
        {"shorter than its length", Reply::misbehaving(Misbehaviour::LyingContentLength, body), body, false},
        {"reset halfway", Reply::misbehaving(Misbehaviour::ResetMidBody, body), firstHalf, false},
        {"stalled halfway", Reply::misbehaving(Misbehaviour::StalledBody, body), firstHalf, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(c.reply);
        const LayerRead read = readThroughLayer(curl, server.port());
        ASSERT_TRUE(read.sent);
        EXPECT_TRUE(read.bytes == c.bytes) << read.bytes.size() << " bytes";
        EXPECT_EQ(read.failed, !c.whole);
        const DownloadedBody got = download();
        EXPECT_TRUE(got.bytes == c.bytes) << got.bytes.size() << " bytes";
        EXPECT_EQ(got.whole, c.whole);
    }
}

// Ten pieces 300 ms apart: each within the 800 ms receive wait, 3 s in all.
TEST_F(WholeBody, TheReceiveWaitCountsFromTheLastBytes) {
    const ByteBlock body = patternBytes(5000, 4);
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n";
    ByteBlock answer(head.begin(), head.end());
    answer.insert(answer.end(), body.begin(), body.end());
    SlowServer slow(answer, 10, milliseconds(300));
    ASSERT_TRUE(slow.started());
    setenv("http_proxy", slow.proxyAddress().c_str(), 1);
    const DownloadedBody got = downloadBody("http://face1.qun.qq.com/x", root);
    EXPECT_TRUE(got.whole);
    EXPECT_TRUE(got.bytes == body) << got.bytes.size() << " bytes";
}

// The classic picture as the hand-over asks for it: a body resting 7 s halfway comes
// whole, since the deadline ends where the answer begins.
TEST_F(WholeBody, APictureRestingSevenSecondsHalfwayComesWholeWithTheHandOverWait) {
    internet::CurlInternet layer;  // the layer's own waits, as the program has them
    InternetRoot ownRoot(layer);
    const ByteBlock body = patternBytes(666, 5);
    server.setReply(Reply::misbehaving(Misbehaviour::PausedBody, body));
    const auto start = Clock::now();
    const DownloadedBody got = downloadBody(server.address("7").c_str(), ownRoot, handOverWait);
    EXPECT_GE(Clock::now() - start, milliseconds(7000));
    EXPECT_TRUE(got.whole);
    EXPECT_TRUE(got.bytes == body) << got.bytes.size() << " bytes";
}

// Each deadline alone ends an exchange the layer's own waits would let go on, at its
// time and not before; the answer deadline leaves a slow body alone.
TEST_F(WholeBody, EachDeadlineEndsTheExchangeAtItsTime) {
    struct Case {
        const char* name;
        Misbehaviour how;
        AnswerWait wait;
        milliseconds ends;  // 0: the body comes whole
    };
    const Case cases[] = {
        {"no answer: the answer deadline", Misbehaviour::Silent, {.answerMs = 1500}, milliseconds(1500)},
        {"a byte a second: the exchange deadline", Misbehaviour::Drip, {.exchangeMs = 2500}, milliseconds(2500)},
        {"a byte a second: the status line is not in by the answer deadline", Misbehaviour::Drip,
         {.answerMs = 1500, .exchangeMs = 3500}, milliseconds(1500)},
        {"a body resting 2 s: the answer deadline leaves it", Misbehaviour::PausedBody, {.answerMs = 1000},
         milliseconds(0)},
    };
    curl.setTimeouts(internet::Timeouts{std::chrono::minutes(10), std::chrono::minutes(10)});
    server.setPauseMs(2000);
    const ByteBlock body = patternBytes(100, 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(Reply::misbehaving(c.how, body));
        const auto start = Clock::now();
        const DownloadedBody got = download(c.wait);
        const auto took = Clock::now() - start;
        EXPECT_EQ(got.whole, c.ends == milliseconds(0));
        if (c.ends == milliseconds(0)) {
            EXPECT_TRUE(got.bytes == body);
            continue;
        }
        EXPECT_TRUE(got.bytes.empty());
        EXPECT_GE(took, c.ends);
        EXPECT_LT(took, c.ends + milliseconds(1500));
    }
}

}  // namespace
