// A request head is read up to its blank line and not a byte further: after a
// CONNECT head, what follows is the client's TLS, and must be left for it.
#include "standin/HeadReading.h"
#include "standin/SocketWire.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin::testing {
namespace {

struct HeadCase {
    const char* name;
    std::vector<std::string> sends;  // in this order, before the head is read
    std::string head;
    std::string after;
};

TEST(HeadReading, TakesTheHeadAndLeavesWhatFollows) {
    const std::string connect = "CONNECT q1.qlogo.cn:443 HTTP/1.1\r\nHost: q1.qlogo.cn:443\r\n\r\n";
    const std::string hello = "\x16\x03\x01\x02\x05\x01";
    // A head whose blank line starts 2 bytes before 8192: a reader that peeks 8 KiB at
    // a time finds its end only with the next piece.
    const std::string longHead = "GET / HTTP/1.0\r\nX-Long: " + std::string(8190 - 24, 'a') + "\r\n\r\n";
    const std::vector<HeadCase> cases = {
        {"head alone", {connect}, connect, ""},
        {"hello in the same send", {connect + hello}, connect, hello},
        {"blank line across two reads", {longHead + hello}, longHead, hello},
        {"bare line ends", {"GET / HTTP/1.0\n\nrest"}, "GET / HTTP/1.0\n\n", "rest"},
    };
    ASSERT_EQ(longHead.find("\r\n\r\n"), 8190u);
    for (const HeadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<int, 2> ends{};
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()), 0);
        std::array<int, 2> wake{};
        ASSERT_EQ(::pipe2(wake.data(), O_CLOEXEC), 0);
        UniqueFd client(ends[1]);
        UniqueFd wakeRead(wake[0]);
        UniqueFd wakeWrite(wake[1]);
        SocketWire wire{UniqueFd(ends[0]), wakeRead.get()};
        for (const std::string& part : c.sends) {
            ASSERT_EQ(::send(client.get(), part.data(), part.size(), 0), static_cast<ssize_t>(part.size()));
        }
        ::shutdown(client.get(), SHUT_WR);

        std::string head;
        ASSERT_EQ(readHead(wire, head), HeadStatus::Complete);
        EXPECT_EQ(head, c.head);
        const UniqueFd server = wire.release();
        std::string after(64, '\0');
        const ssize_t left = ::recv(server.get(), after.data(), after.size(), 0);
        ASSERT_GE(left, 0);
        after.resize(static_cast<std::size_t>(left));
        EXPECT_EQ(after, c.after);
    }
}

}  // namespace
}  // namespace standin::testing
