// downloadBytes over WinINet against the stand-in service on 127.0.0.1, reached as
// the http proxy (Wine's WinINet takes http_proxy). The stand-in and its pictures
// come from standin-fixture.sh; TAVIMOR_STANDIN_DIR names its folder.
#include "desk/win32/WinInetInternet.h"
#include "lookup/DownloadBytes.h"
#include "lookup/ViewPicture.h"
#include "tests/win32/ReadAll.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string standinFile(const std::string& name) {
    const char* folder = std::getenv("TAVIMOR_STANDIN_DIR");
    std::ifstream in(std::string(folder != nullptr ? folder : ".") + "/" + name, std::ios::binary);
    return readAll(in);
}

ByteBlock bytesOf(const std::string& text) { return ByteBlock(text.begin(), text.end()); }

std::string trimmedLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The uins the stand-in was asked for, in order, of those named in wanted (tests run
// side by side against one stand-in, each with uins of its own).
std::vector<std::string> requestedUins(const std::string& log, const std::set<std::string>& wanted) {
    std::vector<std::string> uins;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find("uin=");
        if (line.empty() || line.front() == ' ' || at == std::string::npos)
            continue;
        const std::string uin = line.substr(at + 4, line.find_first_not_of("0123456789", at + 4) - at - 4);
        if (wanted.count(uin) != 0)
            uins.push_back(uin);
    }
    return uins;
}

class WinInetFromStandin : public testing::Test {
protected:
    void SetUp() override {
        proxy = trimmedLine(standinFile("proxy"));
        ASSERT_FALSE(proxy.empty()) << "no stand-in: run through ctest (standin-fixture.sh)";
        useProxy(proxy);
    }
    static void useProxy(const std::string& address) {
        _putenv_s("http_proxy", address.c_str());
        SetEnvironmentVariableA("http_proxy", address.c_str());
    }

    std::string proxy;
};

TEST_F(WinInetFromStandin, BodiesComeWholeWhateverTheirSizeAndEveryCallHandleIsClosed) {
    internet::WinInetInternet layer;
    InternetRoot root(layer);
    struct Case {
        PictureKind kind;
        const char* number;
        const char* file;
    };
    for (const Case& c : {Case{PictureKind::Avatar, "10001", "pictures/10001.jpg"},
                          Case{PictureKind::GroupIcon, "10002", "pictures/10002.gif"},
                          Case{PictureKind::Avatar, "42", "pictures/default.bmp"}}) {
        const std::string expected = standinFile(c.file);
        ASSERT_FALSE(expected.empty()) << c.file;
        EXPECT_EQ(downloadBytes(buildPictureAddress(c.kind, c.number).c_str(), root), bytesOf(expected))
            << c.number;
        EXPECT_EQ(layer.openHandleCount(), 1u) << "only the root stays open after " << c.number;
    }
}

TEST_F(WinInetFromStandin, TheRequestIsOneGetOfTheWholeAddressThroughTheProxy) {
    internet::WinInetInternet layer;
    InternetRoot root(layer);
    const std::string address = buildPictureAddress(PictureKind::GroupIcon, "10001");
    ASSERT_FALSE(downloadBytes(address.c_str(), root).empty());
    const std::string log = standinFile("requests.log");
    // Wine writes the default port into the target; Windows leaves it out.
    const std::string query = "/cgi/svr/face/getface?type=4&me=271828182&uin=10001";
    EXPECT_TRUE(log.find("http://face2.qun.qq.com:80" + query) != std::string::npos ||
                log.find("http://face2.qun.qq.com" + query + " ") != std::string::npos)
        << log;
}

// The layer maps a body's room in ahead of the reads, a stretch (1 MiB) at a time: a body
// of several stretches, not a whole number of them, comes byte for byte into the block
// the download reserves for it, and into a block that grows as it comes (each new block
// mapped on from where the move left off).
TEST_F(WinInetFromStandin, ABodyOfSeveralStretchesComesWholeIntoAReservedOrAGrowingBlock) {
    const ByteBlock expected = bytesOf(standinFile("pictures/10003.gif"));
    ASSERT_EQ(expected.size(), 3500001u);
    internet::WinInetInternet layer;
    InternetRoot root(layer);
    EXPECT_EQ(downloadBytes(buildPictureAddress(PictureKind::GroupIcon, "10003").c_str(), root), expected);

    const internet::Handle connection =
        layer.connect(root.open(), "face2.qun.qq.com", 80, "", "", internet::serviceHttp, 0, 0);
    const internet::Handle request =
        layer.openRequest(connection, "GET", "/cgi/svr/face/getface?type=4&me=271828182&uin=10003", "HTTP/1.0",
                          nullptr, nullptr, internet::flagReload | internet::flagNoCacheWrite, 0);
    ASSERT_TRUE(layer.sendRequest(request, "Accept: */*\r\n\r\n", 15, nullptr, 0));
    ByteBlock grown;
    for (std::uint32_t count = 1; count != 0;)
        ASSERT_TRUE(layer.readFileAppending(request, grown, 102400, count)) << grown.size();
    EXPECT_EQ(grown, expected);
    layer.closeHandle(request);
    layer.closeHandle(connection);
    EXPECT_EQ(layer.openHandleCount(), 1u);
}

TEST_F(WinInetFromStandin, ARefusedConnectionGivesTheEmptyBlockAndClosesItsHandles) {
    // The stand-in's port once it is stopped is not known here: port 1 on loopback
    // refuses at once.
    useProxy("http://127.0.0.1:1");
    internet::WinInetInternet layer;
    InternetRoot root(layer);
    EXPECT_TRUE(downloadBytes(buildPictureAddress(PictureKind::Avatar, "10001").c_str(), root).empty());
    EXPECT_EQ(layer.openHandleCount(), 1u);
}

TEST_F(WinInetFromStandin, RedirectsAreFollowedForFiveHopsAndNoMore) {
    // Each entry answers its uin with a 302 to the next, by an address relative to the
    // one asked; the last leads to a picture or back into the chain.
    struct Case {
        const char* name;
        std::vector<std::string> chain;  // uins, each redirecting to the next
        bool arrives;
        std::vector<std::string> asked;  // of the chain's uins, in order
    };
    const std::string picture = standinFile("pictures/10001.jpg");
    const Case cases[] = {
        {"five hops", {"3051", "3052", "3053", "3054", "3055", "10001"}, true,
         {"3051", "3052", "3053", "3054", "3055"}},
        {"six hops", {"3061", "3062", "3063", "3064", "3065", "3066", "10001"}, false,
         {"3061", "3062", "3063", "3064", "3065", "3066"}},
        {"a loop", {"3041", "3042", "3041"}, false, {"3041", "3042", "3041", "3042", "3041", "3042"}},
    };
    const char* folder = std::getenv("TAVIMOR_STANDIN_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i + 1 < c.chain.size(); ++i)
            std::ofstream(std::string(folder) + "/pictures/" + c.chain[i] + ".redirect")
                << "302 /cgi/svr/face/getface?type=1&me=1&uin=" << c.chain[i + 1] << "\n";
        internet::WinInetInternet layer;
        InternetRoot root(layer);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(downloadBytes(buildPictureAddress(PictureKind::Avatar, c.chain.front()).c_str(), root),
                  c.arrives ? bytesOf(picture) : ByteBlock{});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(layer.openHandleCount(), 1u);
        // 10001 is asked for by the tests beside this one too.
        std::set<std::string> chainUins(c.chain.begin(), c.chain.end());
        chainUins.erase("10001");
        EXPECT_EQ(requestedUins(standinFile("requests.log"), chainUins), c.asked);
    }
}

TEST_F(WinInetFromStandin, ARedirectToAnotherSchemeIsNotFollowed) {
    const char* folder = std::getenv("TAVIMOR_STANDIN_DIR");
    std::ofstream(std::string(folder) + "/pictures/3071.redirect")
        << "302 https://q1.qlogo.cn/cgi/svr/face/getface?type=1&me=1&uin=3072\n";
    internet::WinInetInternet layer;
    InternetRoot root(layer);
    EXPECT_TRUE(downloadBytes(buildPictureAddress(PictureKind::Avatar, "3071").c_str(), root).empty());
    EXPECT_EQ(requestedUins(standinFile("requests.log"), {"3071", "3072"}), std::vector<std::string>{"3071"});
    EXPECT_EQ(layer.openHandleCount(), 1u);
}

TEST_F(WinInetFromStandin, AStalledBodyEndsAtTheQuietTimeOutWithTheHalfThatCame) {
    // The stand-in beside the normal one sends half of every body and then nothing.
    useProxy(trimmedLine(standinFile("../standin-stalled-body/proxy")));
    const std::string picture = standinFile("../standin-stalled-body/pictures/10001.jpg");
    ASSERT_EQ(picture.size(), 5000u);
    const std::chrono::milliseconds quiet{1000};
    internet::WinInetInternet layer({60000, static_cast<std::uint32_t>(quiet.count())});
    InternetRoot root(layer);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(downloadBytes(buildPictureAddress(PictureKind::Avatar, "10001").c_str(), root),
              bytesOf(picture.substr(0, 2500)));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, quiet);
    EXPECT_LT(took, std::chrono::seconds(20));  // only a time-out not applied gets near
    EXPECT_EQ(layer.openHandleCount(), 1u);
}

TEST(WinInetWithoutNetwork, AnEmptyOrNonHttpAddressSendsNothingAndOpensNoHandle) {
    internet::WinInetInternet layer;
    InternetRoot root(layer);
    EXPECT_TRUE(downloadBytes("", root).empty());
    EXPECT_TRUE(downloadBytes("ftp://127.0.0.1:1/x", root).empty());
    EXPECT_EQ(layer.openHandleCount(), 0u);
}

}  // namespace
