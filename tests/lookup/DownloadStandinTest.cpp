// downloadBytes over the real internet layer against the stand-in service on
// 127.0.0.1: what goes on the wire, the read sizes, and hostile answers.
#include "RecordingInternet.h"
#include "lookup/DownloadBytes.h"
#include "desk/qt/CurlInternet.h"
#include "standin/StandinServer.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>

namespace {

using standin::Misbehaviour;
using standin::Reply;
using standin::patternBytes;
using Clock = std::chrono::steady_clock;

// The fixture hands this to the layer as its second time-out. The stalled-body and silent-server
// tests expect their failures to take at least this long, so a failure reported at once fails
// them.
const std::chrono::milliseconds quietLimit{800};
// Far longer than any honest exchange here takes on a busy machine, the sanitizer
// pass included, and shorter than the layer's own 30 s receive time-out: only a
// time-out that was not applied, or a hang, crosses it.
const std::chrono::seconds hangBound{20};

// SetUp and TearDown both run this. A proxy variable from the environment, or one a test sets with
// setenv, would otherwise send another test's loopback requests somewhere else.
void clearProxyVariables() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
        unsetenv(name);
}

// True when loopback is this process's only network interface.
bool onlyLoopback() {
    ifaddrs* list = nullptr;
    // If the interface list cannot be read, the answer is "not only loopback", so the lookup of an
    // outside name is skipped.
    if (getifaddrs(&list) != 0)
        return false;
    bool only = true;
    // Each entry must be named lo. An interface listed once per address family is checked once per
    // entry.
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
        only = only && std::strcmp(entry->ifa_name, "lo") == 0;
    freeifaddrs(list);
    return only;
}

// Each test gets its own server and a three-layer chain. CurlInternet does the real transfers.
// RecordingInternet sits on top of it, logs the read sizes and root opens, and can refuse root
// opens. InternetRoot holds the root handle that downloadBytes opens through the recording layer.
class DownloadFromStandin : public testing::Test {
protected:
    void SetUp() override {
        clearProxyVariables();
        // A server that fails to start ends the test here, with its own error text as the reason.
        ASSERT_TRUE(server.start()) << server.lastError();
    }
    void TearDown() override { clearProxyVariables(); }

    ByteBlock download(const std::string& address) {
        ByteBlock result = downloadBytes(address.c_str(), root);
        // After a download the real layer may hold only the root handle, and only while root says
        // it is open. A connection or request handle that is left behind fails the test.
        EXPECT_EQ(curl.openHandleCount(), root.isOpen() ? 1u : 0u) << "a handle was left open";
        return result;
    }
    // Only the distinct sizes are kept, so a case can require that every read asked for the same
    // size however many reads there were.
    std::set<std::uint32_t> readSizes() const {
        return {layer.readSizes.begin(), layer.readSizes.end()};
    }

    standin::StandinServer server;
    // The declaration order matters. Members are built top to bottom, so curl exists before layer
    // wraps it, and layer exists before root refers to it. Destruction runs the other way.
    internet::CurlInternet curl{internet::Timeouts{std::chrono::seconds(5), quietLimit}};
    RecordingInternet layer{curl};
    InternetRoot root{layer};
};

TEST_F(DownloadFromStandin, ReadSizeComesFromContentLengthAndTheWholeBodyArrives) {
    struct Case {
        const char* name;
        Reply reply;
        std::uint32_t readSize;
        ByteBlock expected;
        // Only the "5000" case pins the count: one read for the body and one more that returns
        // nothing.
        std::size_t reads = 0;  // 0: any number
    };
    const ByteBlock small = patternBytes(5000, 1);
    const ByteBlock exact = patternBytes(102400, 2);
    const ByteBlock large = patternBytes(250000, 3);
    const ByteBlock unsized = patternBytes(30000, 4);
    // Many receives, each larger than a read: what a read leaves waits for the next.
    const ByteBlock unsizedLong = patternBytes(1500000, 5);
    // The read size follows the declared length n as min(n + 1, 102400). For example, 5000 gives
    // 5001, 250000 gives 102400 and 102400 gives 102400. An absent header, text that is not a
    // number, a negative length or 0 gives 10240. A length of 1000 against a 30000-byte body keeps
    // only the first 1000 bytes.
    const Case cases[] = {
        // A short body arrives in one read, then the read that marks the end.
        {"5000", Reply::withBody(small), 5001, small, 2},
        {"102400", Reply::withBody(exact), 102400, exact},
        {"250000", Reply::withBody(large), 102400, large},
        {"absent", Reply::misbehaving(Misbehaviour::NoContentLength, unsized), 10240, unsized},
        {"absent, long body", Reply::misbehaving(Misbehaviour::NoContentLength, unsizedLong), 10240,
         unsizedLong},
        {"abc", Reply::withBody(unsized, "abc"), 10240, unsized},
        {"-5", Reply::withBody(unsized, "-5"), 10240, unsized},
        {"shorter than the body", Reply::withBody(unsized, "1000"), 1001,
         ByteBlock(unsized.begin(), unsized.begin() + 1000)},
        // A declared length of 0 means no body, whatever follows on the wire.
        {"0", Reply::withBody(unsized, "0"), 10240, {}},
    };
    // Both ways of reading: appending straight to the body, and readFile into its end.
    for (const bool throughReadFile : {false, true}) {
        // The same cases run twice, once for each way the recording layer appends what a read
        // returns.
        layer.appendThroughReadFile = throughReadFile;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (throughReadFile ? ", through readFile" : ""));
            // Clearing the sizes before each case keeps the previous case's reads out of the set
            // compared below.
            layer.readSizes.clear();
            server.setReply(c.reply);
            EXPECT_EQ(download(server.address("7")), c.expected);
            EXPECT_EQ(readSizes(), std::set<std::uint32_t>{c.readSize});
            if (c.reads != 0) {
                EXPECT_EQ(layer.readSizes.size(), c.reads);
            }
        }
    }
}

TEST_F(DownloadFromStandin, ErrorPagesAreTheResultAndAnEmptyBodyIsTheEmptyBlock) {
    const std::string page = "<html><body>no such face</body></html>";
    server.setReply(Reply::misbehaving(Misbehaviour::NotFoundPage, ByteBlock(page.begin(), page.end())));
    EXPECT_EQ(download(server.address("7")), ByteBlock(page.begin(), page.end()));
    server.setReply(Reply::misbehaving(Misbehaviour::EmptyBody));
    EXPECT_TRUE(download(server.address("7")).empty());
}

// The fragment never reaches the wire: the logged target stops at uin=7. With no proxy configured,
// no Proxy-Authorization header may be sent.
TEST_F(DownloadFromStandin, TheRequestIsAnHttp10GetWithTheAgentAndAcceptAny) {
    server.setReply(Reply::withBody(patternBytes(10)));
    download(server.address("7#fragment"));
    ASSERT_EQ(server.requests().size(), 1u);
    const standin::LoggedRequest request = server.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/cgi/svr/face/getface?type=1&me=123456789&uin=7");
    EXPECT_EQ(request.version, "HTTP/1.0");
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    EXPECT_EQ(request.header("Accept"), "*/*");
    EXPECT_EQ(request.header("Proxy-Authorization"), std::nullopt);
}

// The two high bytes must arrive byte for byte, while the space becomes %20.
TEST_F(DownloadFromStandin, HighBytesGoOutAsTheyAreAndSpacesEscaped) {
    server.setReply(Reply::withBody(patternBytes(10)));
    download(server.address("\xC4\xE3 1"));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/cgi/svr/face/getface?type=1&me=123456789&uin=\xC4\xE3%201");
}

// With http_proxy pointing at the server, the request line carries the whole absolute address
// rather than just the path. The .invalid host is only a name the proxy receives.
TEST_F(DownloadFromStandin, TheConfiguredProxyGetsTheRequestInAbsoluteForm) {
    server.setReply(Reply::withBody(patternBytes(64)));
    setenv("http_proxy", server.proxyAddress().c_str(), 1);
    const std::string address = "http://pictures.invalid/cgi/svr/face/getface?type=4&me=1&uin=-5";
    EXPECT_EQ(download(address), patternBytes(64));
    ASSERT_EQ(server.requests().size(), 1u);
    const standin::LoggedRequest request = server.requests()[0];
    EXPECT_EQ(request.requestLine, "GET " + address + " HTTP/1.0");
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    EXPECT_EQ(request.header("Accept"), "*/*");
}

TEST_F(DownloadFromStandin, AnOverlongPathSendsNothing) {
    // A 2100-character path makes the download give up before any connection: the server accepts
    // nothing.
    EXPECT_TRUE(download(server.address(std::string(2100, '1'))).empty());
    EXPECT_EQ(server.acceptedConnections(), 0u);
}

TEST_F(DownloadFromStandin, UnreachableServersGiveTheEmptyBlockWithoutWaitingForATimeOut) {
    // With time-outs of a minute, only a failure that waited for one crosses hangBound.
    curl.setTimeouts(internet::Timeouts{std::chrono::seconds(60), std::chrono::seconds(60)});
    standin::StandinServer gone;
    ASSERT_TRUE(gone.start());
    const std::string address = gone.address("7");
    gone.stop();
    const auto start = Clock::now();
    EXPECT_TRUE(download(address).empty());
    if (onlyLoopback()) {  // a name lookup must not leave this machine
        EXPECT_TRUE(download("http://pictures.invalid/cgi?uin=7").empty());
    }
    EXPECT_LT(Clock::now() - start, hangBound);
}

TEST_F(DownloadFromStandin, TheRootOpensOnceAndAFailedOpenIsTriedAgain) {
    server.setReply(Reply::withBody(patternBytes(100)));
    // Only the first root open is refused. The first download therefore fails without connecting,
    // the second opens the root again, and the third reuses it. That gives 2 calls in total.
    layer.refuseRootOpens = 1;
    EXPECT_TRUE(download(server.address("7")).empty());
    EXPECT_EQ(server.acceptedConnections(), 0u);
    EXPECT_EQ(download(server.address("7")), patternBytes(100));
    EXPECT_EQ(download(server.address("7")), patternBytes(100));
    EXPECT_EQ(layer.openRootCalls, 2);
}

TEST_F(DownloadFromStandin, HostileAnswersEndWithoutHarm) {
    struct Case {
        const char* name;
        Reply reply;
        ByteBlock expected;  // a transfer that breaks keeps what arrived
    };
    const ByteBlock body = patternBytes(300000, 9);
    const ByteBlock firstHalf(body.begin(), body.begin() + 150000);
    Reply lying = Reply::misbehaving(Misbehaviour::LyingContentLength, body);
    // A stalled or reset transfer keeps the 150000 bytes sent before the break. A lying length
    // still yields the whole 300000-byte body. An endless body yields nothing.
    const Case cases[] = {
        {"no length", Reply::misbehaving(Misbehaviour::NoContentLength, body), body},
        {"lying length", lying, body},
        {"stalled", Reply::misbehaving(Misbehaviour::StalledBody, body), firstHalf},
        {"reset", Reply::misbehaving(Misbehaviour::ResetMidBody, body), firstHalf},
        {"endless", Reply::misbehaving(Misbehaviour::EndlessBody, body), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(c.reply);
        const auto start = Clock::now();
        EXPECT_EQ(download(server.address("7")), c.expected);
        EXPECT_LT(Clock::now() - start, hangBound);
    }
}

TEST_F(DownloadFromStandin, AStalledBodyFailsAfterTheQuietTimeOut) {
    server.setReply(Reply::misbehaving(Misbehaviour::StalledBody, patternBytes(1000)));
    const auto start = Clock::now();
    // A stall must last at least the quiet time-out and end well before hangBound.
    download(server.address("7"));
    const auto took = Clock::now() - start;
    EXPECT_GE(took, quietLimit);
    EXPECT_LT(took, hangBound);
}

TEST_F(DownloadFromStandin, AServerThatNeverAnswersTimesOut) {
    // A listening socket nobody serves: connections stand, no answer ever comes.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof where;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&where), size), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&where), &size), 0);
    const std::string address = "http://127.0.0.1:" + std::to_string(ntohs(where.sin_port)) + "/x";
    const auto start = Clock::now();
    EXPECT_TRUE(download(address).empty());
    const auto took = Clock::now() - start;
    // The socket is closed only after the time is taken, so the client saw no reset while it
    // waited.
    close(silent);
    EXPECT_GE(took, quietLimit);
    EXPECT_LT(took, hangBound);
}

TEST_F(DownloadFromStandin, ABodyOfExactlyTheLimitArrivesWhole) {
    // A body of exactly largestBody bytes must arrive with none cut off.
    const ByteBlock body = patternBytes(largestBody, 5);
    server.setReply(Reply::withBody(body));
    EXPECT_TRUE(download(server.address("7")) == body);
}

}  // namespace
