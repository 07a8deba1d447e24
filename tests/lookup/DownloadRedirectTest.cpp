// downloadBytes over the real internet layer following the stand-in's redirects:
// every redirect status, chains up to the bound, loops and longer chains, relative
// locations, the proxy on every hop, and targets that are never followed.
#include "RecordingInternet.h"
#include "lookup/DownloadBytes.h"
#include "desk/qt/CurlInternet.h"
#include "standin/StandinServer.h"
#include "tests/standin/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using standin::Misbehaviour;
using standin::patternBytes;
using standin::Reply;
using standin::testing::TempFolder;

const std::string query = "/cgi/svr/face/getface?type=1&me=123456789&uin=";

void clearProxyVariables() {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "no_proxy", "NO_PROXY"})
        unsetenv(name);
}

ByteBlock textBytes(const std::string& text) {
    return ByteBlock(text.begin(), text.end());
}

class DownloadFollowingRedirects : public testing::Test {
protected:
    void SetUp() override {
        clearProxyVariables();
        folder.write("7.bmp", picture);
        ASSERT_TRUE(server.start()) << server.lastError();
    }
    void TearDown() override { clearProxyVariables(); }

    // A folder entry that answers uin with status and this Location.
    void redirect(const std::string& uin, int status, const std::string& location) {
        folder.write(uin + ".redirect", textBytes(std::to_string(status) + " " + location + "\n"));
    }
    // uins[0] -> uins[1] -> ... -> the last, each by a 302 to the stand-in's own address.
    void chain(const std::vector<std::string>& uins) {
        for (std::size_t i = 0; i + 1 < uins.size(); ++i)
            redirect(uins[i], 302, server.address(uins[i + 1]));
    }
    ByteBlock download(const std::string& address) {
        ByteBlock result = downloadBytes(address.c_str(), root);
        EXPECT_EQ(curl.openHandleCount(), root.isOpen() ? 1u : 0u) << "a handle was left open";
        return result;
    }
    // The uin each request asked for, in order.
    std::vector<std::string> requestedTargets() const {
        std::vector<std::string> targets;
        for (const standin::LoggedRequest& request : server.requests())
            targets.push_back(request.target);
        return targets;
    }
    std::string target(const std::string& uin) const { return query + uin; }

    const ByteBlock picture = patternBytes(3000, 7);
    TempFolder folder;
    standin::StandinServer server{folder.path};
    internet::CurlInternet curl{
        internet::Timeouts{std::chrono::seconds(30), std::chrono::seconds(30)}};
    RecordingInternet layer{curl};
    InternetRoot root{layer};
};

TEST_F(DownloadFollowingRedirects, EachRedirectStatusLeadsToThePicture) {
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        server.clearRequests();
        redirect("11", status, server.address("7"));
        EXPECT_EQ(download(server.address("11")), picture);
        EXPECT_EQ(requestedTargets(), (std::vector<std::string>{target("11"), target("7")}));
        for (const standin::LoggedRequest& request : server.requests()) {
            EXPECT_EQ(request.method, "GET");
            EXPECT_EQ(request.version, "HTTP/1.0");
            EXPECT_EQ(request.header("User-Agent"),
                      "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
        }
    }
}

TEST_F(DownloadFollowingRedirects, OtherStatusesWithALocationAreTheAnswer) {
    // Only the five redirect statuses are followed; a 300 or a 302 without a Location
    // is an answer like any other, and its body is the result.
    Reply multiple = Reply::redirect(300, server.address("7"));
    Reply noLocation = Reply::redirect(302, "");
    noLocation.location.reset();
    for (const Reply& reply : {multiple, noLocation}) {
        server.clearRequests();
        server.setReply(reply);
        EXPECT_EQ(download(server.address("11")), reply.body);
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(DownloadFollowingRedirects, AChainOfFiveHopsArrives) {
    chain({"21", "22", "23", "24", "25", "7"});
    EXPECT_EQ(download(server.address("21")), picture);
    EXPECT_EQ(requestedTargets(),
              (std::vector<std::string>{target("21"), target("22"), target("23"), target("24"),
                                        target("25"), target("7")}));
}

TEST_F(DownloadFollowingRedirects, ASixthHopIsNotMadeAndTheResultIsEmpty) {
    chain({"31", "32", "33", "34", "35", "36", "7"});
    EXPECT_TRUE(download(server.address("31")).empty());
    EXPECT_EQ(requestedTargets(),
              (std::vector<std::string>{target("31"), target("32"), target("33"), target("34"),
                                        target("35"), target("36")}));
}

TEST_F(DownloadFollowingRedirects, ALoopEndsWithTheEmptyBlock) {
    chain({"41", "42", "41"});
    EXPECT_TRUE(download(server.address("41")).empty());
    EXPECT_EQ(requestedTargets(),
              (std::vector<std::string>{target("41"), target("42"), target("41"), target("42"),
                                        target("41"), target("42")}));
}

TEST_F(DownloadFollowingRedirects, RedirectBodiesAreNeverRead) {
    // Every answer redirects to itself and streams without end: each hop ends at its
    // head, and the loop at the bound.
    Reply endless = Reply::redirect(307, server.address("7"));
    endless.how = Misbehaviour::EndlessBody;
    endless.contentLength.reset();
    server.setReply(endless);
    EXPECT_TRUE(download(server.address("7")).empty());
    EXPECT_EQ(server.requests().size(), 6u);
}

TEST_F(DownloadFollowingRedirects, TheLastHopHasTheSameQuietTimeOut) {
    // Every folder answer stalls halfway: the redirect's head is enough to follow it,
    // and the picture's body ends at the quiet time-out with the half that came.
    const std::chrono::milliseconds quiet{800};
    curl.setTimeouts(internet::Timeouts{std::chrono::seconds(30), quiet});
    server.setMisbehaviour(Misbehaviour::StalledBody);
    redirect("11", 302, server.address("7"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(download(server.address("11")), ByteBlock(picture.begin(), picture.begin() + 1500));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, quiet);
    EXPECT_LT(took, std::chrono::seconds(20)); // only a time-out not applied gets near
    EXPECT_EQ(requestedTargets(), (std::vector<std::string>{target("11"), target("7")}));
}

TEST_F(DownloadFollowingRedirects, RelativeLocationsResolveAgainstTheAddressAsked) {
    struct Case {
        const char* name;
        std::string location;
        std::string secondTarget;
    };
    const std::string port = std::to_string(server.port());
    const Case cases[] = {
        {"absolute path", "/cgi/svr/face/getface?type=4&me=1&uin=7",
         "/cgi/svr/face/getface?type=4&me=1&uin=7"},
        {"relative path", "getface?type=4&uin=7", "/cgi/svr/face/getface?type=4&uin=7"},
        {"dot segments", "../face/getface?uin=7", "/cgi/svr/face/getface?uin=7"},
        {"query only", "?type=1&me=123456789&uin=7", target("7")},
        {"scheme relative", "//127.0.0.1:" + port + query + "7", target("7")},
        {"space escaped", "/cgi/svr/face/get face?uin=7", "/cgi/svr/face/get%20face?uin=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        redirect("11", 302, c.location);
        download(server.address("11"));
        ASSERT_EQ(server.requests().size(), 2u);
        EXPECT_EQ(server.requests()[1].target, c.secondTarget);
    }
}

TEST_F(DownloadFollowingRedirects, EveryHopGoesThroughTheSameProxy) {
    setenv("http_proxy", server.proxyAddress().c_str(), 1);
    redirect("11", 301, "http://other.invalid" + query + "12");
    redirect("12", 302, "/cgi/svr/face/getface?type=1&uin=7");
    EXPECT_EQ(download("http://pictures.invalid" + query + "11"), picture);
    EXPECT_EQ(requestedTargets(),
              (std::vector<std::string>{"http://pictures.invalid" + query + "11",
                                        "http://other.invalid" + query + "12",
                                        "http://other.invalid/cgi/svr/face/getface?type=1&uin=7"}));
}

TEST_F(DownloadFollowingRedirects, TargetsOfAnotherSchemeAreNotFollowed) {
    const std::string port = std::to_string(server.port());
    for (const std::string& location :
         std::vector<std::string>{"https://127.0.0.1:" + port + query + "7", "file:///etc/passwd",
                                  "ftp://127.0.0.1:" + port + "/7.bmp", "gopher://127.0.0.1/",
                                  "http://", "http://127.0.0.1:99999/x"}) {
        SCOPED_TRACE(location);
        server.clearRequests();
        redirect("11", 302, location);
        EXPECT_TRUE(download(server.address("11")).empty());
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(DownloadFollowingRedirects, ALoginGoesOnlyToItsOwnHostAndPort) {
    setenv("http_proxy", server.proxyAddress().c_str(), 1);
    redirect("11", 302, query + "12"); // same host and port
    redirect("12", 302, "http://other.invalid" + query + "7");
    EXPECT_EQ(download("http://user:secret@pictures.invalid" + query + "11"), picture);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].header("Authorization").has_value());
    EXPECT_EQ(requests[1].header("Authorization"), requests[0].header("Authorization"));
    EXPECT_EQ(requests[2].header("Authorization"), std::nullopt);
}

} // namespace
