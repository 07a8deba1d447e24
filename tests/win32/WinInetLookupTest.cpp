// The WinINet layer's name lookup bounded by the setup deadline: run under
// silent-resolver.sh, every lookup asks 127.0.0.1 port 53, which this test holds open
// and never answers, and the resolver waits 30 s for each question. WinINet's lookup has
// no wait of its own.
#include "tests/win32/LayerExchange.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::atomic<bool> lookedUp{false};

TEST(WinInetLookupBound, ANameLookupThatIsNeverAnsweredEndsAtTheSetupDeadline) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    const SOCKET resolver = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(resolver, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << WSAGetLastError();
    // The resolver does stall: a lookup of the test's own has no answer after a second.
    std::thread([] {
        addrinfo* found = nullptr;
        if (getaddrinfo("q1.qlogo.cn", "443", nullptr, &found) == 0)
            freeaddrinfo(found);
        lookedUp = true;
    }).detach();
    Sleep(1000);
    ASSERT_FALSE(lookedUp) << "the name lookup ended at once: not run under silent-resolver.sh";
    for (const char* variable : {"http_proxy", "https_proxy"}) {
        _putenv_s(variable, "");
        SetEnvironmentVariableA(variable, nullptr);
    }

    const auto outcome = exchangeWithin(25s, "q1.qlogo.cn", 443, true, Waits{0, 3000, 15000});
    ASSERT_TRUE(outcome) << "still waiting after 25 s";
    EXPECT_TRUE(outcome->waitsTaken);
    EXPECT_FALSE(outcome->answered);
    EXPECT_TRUE(outcome->handlesClosed);
    EXPECT_GE(seconds(outcome->took), 3.0);
    EXPECT_LT(seconds(outcome->took), 4.5);
    closesocket(resolver);
}

}  // namespace
