// The download and the lookup over WinINet against the stand-ins of tls-standins.sh,
// which play both picture services: the current one over HTTPS behind https_proxy,
// signed by a test authority that only this test's mount namespace trusts
// (scripts/lib/with-test-ca.sh runs the program). TAVIMOR_TLS_STANDIN_DIR names their
// folder; each test sets the proxies to the stand-in it needs. WinINet keeps the proxy
// it read first for the rest of the process, so a test program asks one stand-in only:
// ctest runs each test, and each case of a table of stand-ins, as a process of its own.
#include "desk/win32/TlsWarmUp.h"
#include "desk/win32/WinInetInternet.h"
#include "lookup/DownloadBytes.h"
#include "lookup/ViewPicture.h"
#include "picture/decode/Recognition.h"
#include "tests/win32/ReadAll.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// As the program does as it starts (desk/win32/main.cpp): the process's TLS set-up on a
// thread of its own, which a secure connection's setup deadline waits for.
[[maybe_unused]] const bool tlsWarmUpStarted = internet::startTlsWarmUp(internet::warmUpTls);

std::string standinFile(const std::string& name) {
    const char* folder = std::getenv("TAVIMOR_TLS_STANDIN_DIR");
    std::ifstream in(std::string(folder != nullptr ? folder : ".") + "/" + name, std::ios::binary);
    return readAll(in);
}

ByteBlock bytesOf(const std::string& text) { return ByteBlock(text.begin(), text.end()); }

ByteBlock picture(const std::string& name) { return bytesOf(standinFile("pictures/" + name)); }

void useProxy(const std::string& variable, const std::string& address) {
    _putenv_s(variable.c_str(), address.c_str());
    SetEnvironmentVariableA(variable.c_str(), address.c_str());
}

// Both proxies at the named stand-in.
void useStandin(const std::string& name) {
    std::string proxy = standinFile(name + "/proxy");
    while (!proxy.empty() && (proxy.back() == '\n' || proxy.back() == '\r'))
        proxy.pop_back();
    ASSERT_FALSE(proxy.empty()) << "no stand-in " << name << ": run through ctest (tls-standins.sh)";
    useProxy("http_proxy", proxy);
    useProxy("https_proxy", proxy);
    useProxy("no_proxy", "");
}

// The request lines (not the indented header lines) of the stand-in's log holding text.
std::vector<std::string> requestLines(const std::string& name, const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream log(standinFile(name + "/requests.log"));
    for (std::string line; std::getline(log, line);)
        if (!line.empty() && line.front() != ' ' && line.find(text) != std::string::npos)
            lines.push_back(line.substr(0, line.find(" HTTP/")));
    return lines;
}

const std::string classicAvatar = "GET http://face1.qun.qq.com";
const std::string currentAvatar = "GET https://q1.qlogo.cn/g?b=qq&nk=";

// A lookup as the window makes it, over a layer of its own.
struct Lookup {
    internet::WinInetInternet layer;
    InternetRoot root{layer};

    ByteBlock operator()(PictureKind kind, const std::string& number, PictureService service) {
        LookupSeams seams;
        seams.download = [this](const std::string& address, AnswerWait wait) {
            return downloadBody(address.c_str(), root, wait);
        };
        seams.isPicture = [](const ByteBlock& block) {
            return recognizePictureFormat(ByteView(block)) != PictureFormat::Unrecognised;
        };
        seams.service = service;
        return lookUpPicture(kind, number, seams);
    }
};

TEST(WinInetHttps, ABodyComesWholeThroughTheTunnelAndEveryCallHandleIsClosed) {
    useStandin("good");
    internet::WinInetInternet layer;
    InternetRoot root(layer);
    struct Case {
        PictureKind kind;
        const char* number;
        const char* file;
    };
    for (const Case& c : {Case{PictureKind::Avatar, "10001", "q1.qlogo.cn/10001.jpg"},
                          Case{PictureKind::GroupIcon, "10002", "p.qlogo.cn/10002.gif"}}) {
        EXPECT_EQ(downloadBytes(currentServiceAddress(c.kind, c.number).c_str(), root), picture(c.file))
            << c.file;
        EXPECT_EQ(layer.openHandleCount(), 1u) << c.file;
    }
    const auto connects = requestLines("good", "CONNECT q1.qlogo.cn:443");
    EXPECT_FALSE(connects.empty());
    EXPECT_EQ(requestLines("good", "nk=10001&"), std::vector<std::string>{currentAvatar + "10001&s=640"});
}

// The name of a stand-in as a test's name.
std::string standinName(const testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

class RefusedCertificate : public testing::TestWithParam<const char*> {};

TEST_P(RefusedCertificate, GivesTheEmptyBlockAndNothingIsSentThroughTheTunnel) {
    const char* standin = GetParam();
    useStandin(standin);
    internet::WinInetInternet layer;
    InternetRoot root(layer);
    EXPECT_TRUE(downloadBytes(currentServiceAddress(PictureKind::Avatar, "10001").c_str(), root).empty());
    EXPECT_EQ(layer.openHandleCount(), 1u);
    EXPECT_EQ(requestLines(standin, "CONNECT q1.qlogo.cn:443").size(), 1u);
    EXPECT_TRUE(requestLines(standin, "nk=10001").empty());
}

INSTANTIATE_TEST_SUITE_P(WinInetHttps, RefusedCertificate,
                         testing::Values("wrong-name", "expired", "unknown-issuer"), standinName);

TEST(WinInetHttps, ASilentClassicHostEndsAtTheHandOverWait) {
    useStandin("silent");
    // Defaults of an hour: only the wait the download sets on the connection ends it.
    internet::WinInetInternet layer({3600000, 3600000});
    InternetRoot root(layer);
    EXPECT_TRUE(downloadBytes(buildPictureAddress(PictureKind::Avatar, "10003").c_str(), root, handOverWait).empty());
    EXPECT_EQ(requestLines("silent", "uin=10003").size(), 1u);
    EXPECT_EQ(layer.openHandleCount(), 1u);
}

TEST(WinInetHttps, ClassicAloneIsOneRequestAndNoTunnelWhateverItsAnswer) {
    useStandin("classic-only");  // the classic answer is an HTML page
    Lookup lookup;
    const ByteBlock page = lookup(PictureKind::Avatar, "10001", PictureService::Classic);
    EXPECT_FALSE(page.empty());
    EXPECT_EQ(recognizePictureFormat(ByteView(page)), PictureFormat::Unrecognised);
    EXPECT_EQ(requestLines("classic-only", "GET ").size(), 1u);
    EXPECT_TRUE(requestLines("classic-only", "CONNECT").empty());
}

TEST(WinInetHttps, TheServiceSwitchChoosesWhichServiceIsAsked) {
    useStandin("good");
    struct Case {
        PictureService service;
        const char* number;
        const char* file;
        std::size_t classicRequests;
        std::size_t currentRequests;
    };
    // 30001 has a picture on the classic service only: with both, the current one is
    // never asked.
    for (const Case& c : {Case{PictureService::Classic, "40001", "40001.jpg", 1, 0},
                          Case{PictureService::Current, "20001", "q1.qlogo.cn/20001.jpg", 0, 1},
                          Case{PictureService::Both, "30001", "30001.jpg", 1, 0}}) {
        SCOPED_TRACE(c.number);
        Lookup lookup;
        EXPECT_EQ(lookup(PictureKind::Avatar, c.number, c.service), picture(c.file));
        EXPECT_EQ(requestLines("good", "uin=" + std::string(c.number)).size(), c.classicRequests);
        EXPECT_EQ(requestLines("good", "nk=" + std::string(c.number) + "&").size(), c.currentRequests);
    }
}

class ClassicWithoutAPicture : public testing::TestWithParam<const char*> {};

TEST_P(ClassicWithoutAPicture, HandsOverToTheCurrentService) {
    const std::string standin = GetParam();
    useStandin(standin);
    for (const bool avatar : {true, false}) {
        SCOPED_TRACE(avatar ? "avatar" : "group icon");
        Lookup lookup;
        EXPECT_EQ(lookup(avatar ? PictureKind::Avatar : PictureKind::GroupIcon, avatar ? "10001" : "10002",
                         PictureService::Both),
                  picture(avatar ? "q1.qlogo.cn/10001.jpg" : "p.qlogo.cn/10002.gif"));
        EXPECT_EQ(lookup.layer.openHandleCount(), 1u);
    }
    EXPECT_EQ(requestLines(standin, "uin=10001").size(), 1u);
    EXPECT_EQ(requestLines(standin, "nk=10001&").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(WinInetHttps, ClassicWithoutAPicture,
                         testing::Values("html-page", "empty-body", "reset-at-once", "silent"), standinName);

TEST(WinInetHttps, WhenNeitherServiceHasAPictureTheClassicAnswerStays) {
    useStandin("both-fail");  // an HTML page from the classic service, 404 from the current one
    Lookup lookup;
    const ByteBlock classicAlone = lookup(PictureKind::Avatar, "10001", PictureService::Classic);
    ASSERT_FALSE(classicAlone.empty());
    EXPECT_EQ(lookup(PictureKind::Avatar, "10001", PictureService::Both), classicAlone);
    EXPECT_EQ(requestLines("both-fail", "nk=10001&").size(), 1u);
}

}  // namespace
