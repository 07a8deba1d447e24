// downloadBytes over WinINet against the stand-in service on 127.0.0.1, reached as
// the http proxy (Wine's WinINet takes http_proxy). The stand-in and its pictures
// come from standin-fixture.sh; TAVIMOR_STANDIN_DIR names its folder.
#include "desk/win32/WinInetInternet.h"
#include "lookup/DownloadBytes.h"
#include "lookup/ViewPicture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string readAll(std::ifstream& in) {
    std::string text;
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    return text;
}

std::string standinFile(const std::string& name) {
    const char* folder = std::getenv("TAVIMOR_STANDIN_DIR");
    std::ifstream in(std::string(folder != nullptr ? folder : ".") + "/" + name, std::ios::binary);
    return readAll(in);
}

ByteBlock bytesOf(const std::string& text) { return ByteBlock(text.begin(), text.end()); }

class WinInetFromStandin : public testing::Test {
protected:
    void SetUp() override {
        proxy = standinFile("proxy");
        while (!proxy.empty() && (proxy.back() == '\n' || proxy.back() == '\r'))
            proxy.pop_back();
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

TEST_F(WinInetFromStandin, ARefusedConnectionGivesTheEmptyBlockAndClosesItsHandles) {
    // The stand-in's port once it is stopped is not known here: port 1 on loopback
    // refuses at once.
    useProxy("http://127.0.0.1:1");
    internet::WinInetInternet layer;
    InternetRoot root(layer);
    EXPECT_TRUE(downloadBytes(buildPictureAddress(PictureKind::Avatar, "10001").c_str(), root).empty());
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
