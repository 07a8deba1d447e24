// downloadBytes over the real internet layer to the current picture service: https
// through the stand-in's CONNECT tunnel, its certificates checked against the test
// authority. Run it under scripts/lib/with-test-ca.sh (the build's bundle), inside
// scripts/in-loopback-netns.sh; CTest does both.
#include "FullBacklogListener.h"
#include "SlowServer.h"
#include "desk/qt/CurlInternet.h"
#include "lookup/DownloadBytes.h"
#include "standin/StandinServer.h"
#include "tests/standin/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using standin::CertificateChoice;
using standin::LoggedRequest;
using standin::Misbehaviour;
using standin::Reply;
using standin::Service;
using standin::patternBytes;

const std::string avatar7 = "https://q1.qlogo.cn/g?b=qq&nk=7&s=640";
const std::string group7 = "https://p.qlogo.cn/gh/7/7/640";
const std::string classic7 = "http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=271828182&uin=7";
// Far beyond the hand-over wait, far short of the layer's own time-outs below: only
// a wait that was not applied reaches it.
const std::chrono::seconds generousLimit{30};
// The layer's own time-outs in the time-out tests: longer than any test runs.
const internet::Timeouts neverByItself{std::chrono::minutes(10), std::chrono::minutes(10)};

void clearProxyVariables() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        unsetenv(name);
}

std::vector<std::string> shownLines(const std::vector<LoggedRequest>& log) {
    std::vector<std::string> lines;
    for (const LoggedRequest& request : log)
        lines.push_back(request.shownLine());
    return lines;
}

// A port on 127.0.0.1 where nothing listens.
std::string closedProxy() {
    standin::StandinServer gone;
    if (!gone.start())
        return {};
    const std::string address = gone.proxyAddress();
    gone.stop();
    return address;
}

class DownloadOverHttps : public testing::Test {
protected:
    void SetUp() override {
        clearProxyVariables();
        server.setFolder(folder.path);
        ASSERT_TRUE(server.useCertificates(TAVIMOR_TEST_CA_DIR)) << server.lastError();
        ASSERT_TRUE(server.start()) << server.lastError();
        // Both schemes to the stand-in: a request that left https would be logged too.
        setenv("http_proxy", server.proxyAddress().c_str(), 1);
        setenv("https_proxy", server.proxyAddress().c_str(), 1);
    }
    void TearDown() override { clearProxyVariables(); }

    ByteBlock download(const std::string& address, AnswerWait wait = {}) {
        ByteBlock result = downloadBytes(address.c_str(), root, wait);
        EXPECT_EQ(curl.openHandleCount(), root.isOpen() ? 1u : 0u) << "a handle was left open";
        return result;
    }

    standin::testing::TempFolder folder;
    standin::StandinServer server;
    internet::CurlInternet curl{internet::Timeouts{std::chrono::seconds(20), std::chrono::seconds(20)}};
    InternetRoot root{curl};
};

TEST_F(DownloadOverHttps, BothCurrentPathsArriveByteForByteThroughTheTunnel) {
    struct Case {
        const char* address;
        const char* file;
        ByteBlock bytes;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"https://q1.qlogo.cn/g?b=qq&nk=7&s=640", "q1.qlogo.cn/7.jpg", patternBytes(5000, 1),
         {"CONNECT q1.qlogo.cn:443 HTTP/1.1", "GET https://q1.qlogo.cn/g?b=qq&nk=7&s=640 HTTP/1.0"}},
        // Many TLS records and many reads.
        {"https://p.qlogo.cn/gh/-5/-5/640", "p.qlogo.cn/-5.png", patternBytes(700000, 2),
         {"CONNECT p.qlogo.cn:443 HTTP/1.1", "GET https://p.qlogo.cn/gh/-5/-5/640 HTTP/1.0"}},
        // The address's own port, not the default one, goes into the tunnel request.
        {"https://q1.qlogo.cn:443/g?b=qq&nk=8&s=640", "q1.qlogo.cn/8.gif", patternBytes(1, 3),
         {"CONNECT q1.qlogo.cn:443 HTTP/1.1", "GET https://q1.qlogo.cn/g?b=qq&nk=8&s=640 HTTP/1.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        folder.write(c.file, c.bytes);
        server.clearRequests();
        EXPECT_EQ(download(c.address), c.bytes);
        const auto log = server.requests();
        EXPECT_EQ(shownLines(log), c.log);
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].header("Host"), log[1].tunnelHost);
        EXPECT_EQ(log[1].header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    }
}

TEST_F(DownloadOverHttps, ACertificateThatDoesNotVerifyGivesNothing) {
    folder.write("q1.qlogo.cn/7.jpg", patternBytes(3000));
    folder.write("p.qlogo.cn/7.jpg", patternBytes(3000));
    for (const CertificateChoice choice :
         {CertificateChoice::WrongName, CertificateChoice::Expired, CertificateChoice::UnknownIssuer}) {
        SCOPED_TRACE(static_cast<int>(choice));
        server.presentCertificate(choice);
        for (const std::string& address : {avatar7, group7}) {
            server.clearRequests();
            EXPECT_TRUE(download(address).empty());
            const auto log = server.requests();
            ASSERT_EQ(log.size(), 1u) << "a request went through a tunnel that did not verify";
            EXPECT_EQ(log[0].method, "CONNECT");
        }
    }
    // The same files with the good certificate: the refusals were the certificates'.
    server.presentCertificate(CertificateChoice::Good);
    EXPECT_EQ(download(avatar7), patternBytes(3000));
}

TEST_F(DownloadOverHttps, RedirectsStayOnHttps) {
    struct Case {
        const char* name;
        const char* redirect;  // the .redirect file of avatar 7
        ByteBlock expected;
        std::vector<std::string> log;
    };
    const ByteBlock group8 = patternBytes(4000, 8);
    const ByteBlock classic8 = patternBytes(4000, 9);
    folder.write("p.qlogo.cn/8.jpg", group8);
    folder.write("8.jpg", classic8);
    const Case cases[] = {
        {"to another https host", "302 https://p.qlogo.cn/gh/8/8/640", group8,
         {"CONNECT q1.qlogo.cn:443 HTTP/1.1", "GET https://q1.qlogo.cn/g?b=qq&nk=7&s=640 HTTP/1.0",
          "CONNECT p.qlogo.cn:443 HTTP/1.1", "GET https://p.qlogo.cn/gh/8/8/640 HTTP/1.0"}},
        {"to http, refused", "302 http://face1.qun.qq.com/cgi/svr/face/getface?type=1&uin=8", {},
         {"CONNECT q1.qlogo.cn:443 HTTP/1.1", "GET https://q1.qlogo.cn/g?b=qq&nk=7&s=640 HTTP/1.0"}},
        {"to http on the same host, refused", "301 http://q1.qlogo.cn/g?b=qq&nk=8&s=640", {},
         {"CONNECT q1.qlogo.cn:443 HTTP/1.1", "GET https://q1.qlogo.cn/g?b=qq&nk=7&s=640 HTTP/1.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = c.redirect;
        folder.write("q1.qlogo.cn/7.redirect", ByteBlock(line.begin(), line.end()));
        server.clearRequests();
        EXPECT_EQ(download(avatar7), c.expected);
        EXPECT_EQ(shownLines(server.requests()), c.log);
    }
}

TEST_F(DownloadOverHttps, FiveHopsAreFollowedAndASixthIsNot) {
    // Avatar n leads to avatar n + 1; avatar 15 is a picture.
    for (int n = 10; n < 15; ++n) {
        const std::string line = "302 https://q1.qlogo.cn/g?b=qq&nk=" + std::to_string(n + 1) + "&s=640";
        folder.write("q1.qlogo.cn/" + std::to_string(n) + ".redirect", ByteBlock(line.begin(), line.end()));
    }
    folder.write("q1.qlogo.cn/15.jpg", patternBytes(100, 15));
    EXPECT_EQ(download("https://q1.qlogo.cn/g?b=qq&nk=10&s=640"), patternBytes(100, 15));
    const std::string first = "302 https://q1.qlogo.cn/g?b=qq&nk=10&s=640";
    folder.write("q1.qlogo.cn/9.redirect", ByteBlock(first.begin(), first.end()));
    EXPECT_TRUE(download("https://q1.qlogo.cn/g?b=qq&nk=9&s=640").empty());
}

TEST_F(DownloadOverHttps, HttpsTakesItsOwnProxyVariable) {
    folder.write("q1.qlogo.cn/7.jpg", patternBytes(2000, 7));
    struct Case {
        const char* toStandin;  // this variable names the stand-in,
        const char* toNowhere;  // this one a port where nothing listens
        bool reached;
    };
    const Case cases[] = {
        {"https_proxy", "http_proxy", true},
        {"HTTPS_PROXY", "http_proxy", true},
        {"all_proxy", "http_proxy", true},
        {"http_proxy", "https_proxy", false},
    };
    const std::string closed = closedProxy();
    ASSERT_FALSE(closed.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toStandin);
        clearProxyVariables();
        setenv(c.toNowhere, closed.c_str(), 1);
        setenv(c.toStandin, server.proxyAddress().c_str(), 1);
        const std::size_t before = server.acceptedConnections();
        EXPECT_EQ(download(avatar7), c.reached ? patternBytes(2000, 7) : ByteBlock{});
        EXPECT_EQ(server.acceptedConnections() - before, c.reached ? 1u : 0u);
    }
}

TEST_F(DownloadOverHttps, ABodyPastTheLimitGivesNothing) {
    server.setReply(Service::Current, Reply::withBody(patternBytes(largestBody + 1, 4)));
    EXPECT_TRUE(download(avatar7).empty());
}

// The TLS set-up is paid once per host: a later download to the same host resumes
// its session, whether through the same layer or another one of the process; one to
// another host makes its own.
TEST_F(DownloadOverHttps, ALaterConnectionToTheSameHostResumesItsSession) {
    folder.write("q1.qlogo.cn/7.jpg", patternBytes(3000, 5));
    folder.write("p.qlogo.cn/7.jpg", patternBytes(3000, 6));
    const auto secureRequest = [this] {
        const auto log = server.requests();
        EXPECT_EQ(log.size(), 2u);
        return log.size() == 2 ? log[1] : LoggedRequest{};
    };
    ASSERT_EQ(download(avatar7), patternBytes(3000, 5));
    server.clearRequests();
    ASSERT_EQ(download(group7), patternBytes(3000, 6));
    EXPECT_FALSE(secureRequest().resumedSession) << "a session of another host was resumed";
    internet::CurlInternet other;
    InternetRoot otherRoot{other};
    for (InternetRoot* through : {&root, &otherRoot}) {
        server.clearRequests();
        EXPECT_EQ(downloadBytes(avatar7.c_str(), *through, {}), patternBytes(3000, 5));
        EXPECT_TRUE(secureRequest().resumedSession) << "a full handshake again";
    }
}

// Secure downloads on two threads at once, each with its layer: one drives the
// process's shared multi handle, the other its own, and both come whole.
TEST_F(DownloadOverHttps, TwoSecureDownloadsAtOnceBothArrive) {
    folder.write("q1.qlogo.cn/7.jpg", patternBytes(40000, 8));
    folder.write("p.qlogo.cn/7.jpg", patternBytes(40000, 9));
    server.setMisbehaviour(Service::Current, Misbehaviour::PausedBody);
    server.setPauseMs(500);  // both are mid-body together
    const auto downloadAlone = [](const std::string& address) {
        internet::CurlInternet layer{internet::Timeouts{std::chrono::seconds(20), std::chrono::seconds(20)}};
        InternetRoot ownRoot{layer};
        return downloadBytes(address.c_str(), ownRoot, {});
    };
    for (int round = 0; round < 2; ++round) {
        auto avatar = std::async(std::launch::async, downloadAlone, avatar7);
        auto group = std::async(std::launch::async, downloadAlone, group7);
        EXPECT_EQ(avatar.get(), patternBytes(40000, 8));
        EXPECT_EQ(group.get(), patternBytes(40000, 9));
    }
}

// A resumed session never stands in for a verification: after good downloads, a
// server presenting a certificate that does not verify, on the same host or
// another, is refused.
TEST_F(DownloadOverHttps, ACertificateThatDoesNotVerifyIsRefusedAfterAGoodOne) {
    folder.write("q1.qlogo.cn/7.jpg", patternBytes(3000));
    folder.write("p.qlogo.cn/7.jpg", patternBytes(3000));
    for (const CertificateChoice choice :
         {CertificateChoice::WrongName, CertificateChoice::Expired, CertificateChoice::UnknownIssuer}) {
        SCOPED_TRACE(static_cast<int>(choice));
        server.presentCertificate(CertificateChoice::Good);
        ASSERT_EQ(download(avatar7), patternBytes(3000));
        ASSERT_EQ(download(avatar7), patternBytes(3000));
        server.presentCertificate(choice);
        for (const std::string& address : {group7, avatar7}) {
            server.clearRequests();
            EXPECT_TRUE(download(address).empty()) << address;
            EXPECT_EQ(server.requests().size(), 1u) << "a request went through a tunnel that did not verify";
        }
    }
}

// The hand-over wait on a classic request: each time-out option, alone, ends a
// request the layer's own time-outs would let wait for ten minutes.
class HandOverWait : public DownloadOverHttps {
protected:
    // The download on a thread of its own; nothing when it did not end within the
    // limit. Then release() ends the wait that was not applied, so the thread ends.
    std::optional<ByteBlock> downloadWithin(const std::string& address, AnswerWait wait,
                                            const std::function<void()>& release = {}) {
        auto running = std::async(std::launch::async, [&] { return download(address, wait); });
        if (running.wait_for(generousLimit) != std::future_status::ready) {
            if (release)
                release();
            server.stop();
            running.wait();
            return std::nullopt;
        }
        return running.get();
    }
};

TEST_F(HandOverWait, ASilentClassicHostEndsAtTheAnswerDeadline) {
    curl.setTimeouts(neverByItself);
    folder.write("7.jpg", patternBytes(500));
    server.setMisbehaviour(Service::Classic, Misbehaviour::Silent);
    const auto result = downloadWithin(classic7, handOverWait);
    ASSERT_TRUE(result.has_value()) << "the answer deadline was not applied";
    EXPECT_TRUE(result->empty());
    EXPECT_EQ(shownLines(server.requests()), std::vector<std::string>{"GET " + classic7 + " HTTP/1.0"});
}

TEST_F(HandOverWait, AConnectionThatIsNeverTakenEndsAtTheAnswerDeadline) {
    clearProxyVariables();  // straight to the listener
    curl.setTimeouts(neverByItself);
    auto full = std::make_unique<FullBacklogListener>();
    ASSERT_TRUE(full->ready());
    const auto result = downloadWithin(full->origin() + "/cgi/svr/face/getface?uin=7", handOverWait,
                                       [&full] { full.reset(); });  // the next try is refused
    ASSERT_TRUE(result.has_value()) << "the answer deadline was not applied";
    EXPECT_TRUE(result->empty());
}

// Today's service misbehaving after its tunnel opens: the setup deadline ends a tunnel
// that never brings the TLS handshake, the exchange deadline an answer that comes a byte
// a second; each at its time, with the layer's own waits far away.
TEST_F(HandOverWait, TodaysServiceEndsAtItsDeadlinesWhateverTheTunnelDoes) {
    struct Case {
        const char* name;
        Misbehaviour how;
        AnswerWait wait;
        std::chrono::milliseconds ends;
    };
    const Case cases[] = {
        {"silent after the tunnel opens", Misbehaviour::SilentTunnel, {.setupMs = 1500}, std::chrono::milliseconds(1500)},
        {"a byte a second", Misbehaviour::Drip, {.setupMs = 5000, .exchangeMs = 3000}, std::chrono::milliseconds(3000)},
        {"silent after the handshake", Misbehaviour::Silent, {.receiveMs = 1500}, std::chrono::milliseconds(1500)},
    };
    curl.setTimeouts(neverByItself);
    folder.write("q1.qlogo.cn/7.jpg", patternBytes(500));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setMisbehaviour(Service::Current, c.how);
        const auto start = std::chrono::steady_clock::now();
        const auto result = downloadWithin(avatar7, c.wait);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(result.has_value()) << "the deadline was not applied";
        EXPECT_TRUE(result->empty());
        EXPECT_GE(took, c.ends);
        EXPECT_LT(took, c.ends + std::chrono::milliseconds(1500));
    }
}

TEST_F(HandOverWait, TheWaitsBelongToTheirConnectionOnly) {
    // A request with the hand-over wait, then one without on the same layer: the
    // second keeps the layer's own time-outs and takes an answer 6 s in coming.
    curl.setTimeouts(internet::Timeouts{std::chrono::seconds(20), std::chrono::seconds(20)});
    server.setMisbehaviour(Service::Classic, Misbehaviour::Silent);
    ASSERT_EQ(downloadWithin(classic7, handOverWait), ByteBlock{});
    const ByteBlock body = patternBytes(3000, 6);
    std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n\r\n";
    ByteBlock answer(head.begin(), head.end());
    answer.insert(answer.end(), body.begin(), body.end());
    SlowServer slow(answer, 1, std::chrono::seconds(6));
    ASSERT_TRUE(slow.started());
    setenv("http_proxy", slow.proxyAddress().c_str(), 1);
    EXPECT_EQ(downloadWithin(classic7, AnswerWait{}), body);
}

}  // namespace
