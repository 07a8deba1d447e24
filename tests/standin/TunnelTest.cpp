// The current service through the stand-in's tunnels, seen by a client that trusts
// the test authority alone: CONNECT, TLS, the request inside, the answer from the
// host's own subfolder, the log, and the tunnels it refuses.
#include "RawClient.h"
#include "TempFolder.h"
#include "TestAuthorityFolder.h"
#include "TlsClient.h"
#include "standin/StandinServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace standin::testing {
namespace {

using namespace std::chrono_literals;

// The exact status line of an accepted CONNECT, compared as the whole line.
const std::string established = "HTTP/1.1 200 Connection established";

class Tunnelling : public ::testing::Test {
protected:
    // Only the avatar host's subfolder has a default picture. A number without a file gets the
    // 500-byte gif there, but a 404 page on the group host.
    void SetUp() override {
        folder.write("7.jpg", patternBytes(3000, 1));  // the classic service's, never the current one's
        folder.write("default.jpg", patternBytes(100, 2));
        folder.write("q1.qlogo.cn/7.jpg", patternBytes(4000, 3));
        folder.write("q1.qlogo.cn/default.gif", patternBytes(500, 4));
        folder.write("p.qlogo.cn/7.png", patternBytes(6000, 5));  // and no default for groups
        ASSERT_TRUE(server.useCertificates(testAuthorityFolder())) << server.lastError();
        ASSERT_TRUE(server.start()) << server.lastError();
    }

    // The returned client has its tunnel open and its handshake verified against the test
    // authority, ready for bytes inside TLS. EXPECT is used because an ASSERT cannot leave a
    // function that returns a value.
    std::unique_ptr<TlsClient> tunnelTo(const std::string& host) {
        auto client = std::make_unique<TlsClient>(server.port(), testAuthorityFolder() / testca::authority);
        EXPECT_EQ(client->openTunnel(host + ":443"), established);
        EXPECT_TRUE(client->handshake(host).done);
        return client;
    }

    std::unique_ptr<TlsClient> request(const std::string& host, const std::string& target) {
        auto client = tunnelTo(host);
        EXPECT_TRUE(client->send(tunnelledGet(host, target)));
        return client;
    }

    TempFolder folder;
    StandinServer server{folder.path};
};

// body is left empty for error pages, which are then judged by status and headers alone.
struct CurrentCase {
    const char* name;
    std::string host;
    std::string target;
    std::string statusLine;
    ByteBlock body;  // empty: an error page
    std::string contentType;
};

TEST_F(Tunnelling, AnswersEachHostFromItsOwnSubfolder) {
    const std::string found = "HTTP/1.1 200 OK";
    const std::string missing = "HTTP/1.1 404 Not Found";
    // The parameters are found by name in any order, and only an exact nk counts, so xnk falls
    // back to the default. nk=../7 gets the default gif, not the 3000-byte top-level file. Group
    // paths need /gh/N/N/size with two equal numbers, and each host refuses the other host's path
    // shape.
    const std::vector<CurrentCase> cases = {
        {"avatar", "q1.qlogo.cn", "/g?b=qq&nk=7&s=640", found, patternBytes(4000, 3), "image/jpeg"},
        {"avatar, parameters in another order", "q1.qlogo.cn", "/g?s=100&nk=7&b=qq", found, patternBytes(4000, 3),
         "image/jpeg"},
        {"avatar of a number without a file: the host's default", "q1.qlogo.cn", "/g?b=qq&nk=8&s=640", found,
         patternBytes(500, 4), "image/gif"},
        {"avatar without nk", "q1.qlogo.cn", "/g?b=qq&s=640", found, patternBytes(500, 4), "image/gif"},
        {"nk only as the end of another name", "q1.qlogo.cn", "/g?xnk=7&s=640", found, patternBytes(500, 4),
         "image/gif"},
        {"number that climbs to the classic folder", "q1.qlogo.cn", "/g?b=qq&nk=../7&s=640", found,
         patternBytes(500, 4), "image/gif"},
        {"group icon", "p.qlogo.cn", "/gh/7/7/640", found, patternBytes(6000, 5), "image/png"},
        {"group icon, trailing slash", "p.qlogo.cn", "/gh/7/7/100/", found, patternBytes(6000, 5), "image/png"},
        {"group without a file or a default", "p.qlogo.cn", "/gh/8/8/640", missing, {}, "text/html"},
        {"group path with two numbers", "p.qlogo.cn", "/gh/7/8/640", missing, {}, "text/html"},
        {"group path without a size", "p.qlogo.cn", "/gh/7/7", missing, {}, "text/html"},
        {"group path on the avatar host", "q1.qlogo.cn", "/gh/7/7/640", missing, {}, "text/html"},
        {"avatar path on the group host", "p.qlogo.cn", "/g?b=qq&nk=7&s=640", missing, {}, "text/html"},
        {"classic path inside the tunnel", "q1.qlogo.cn", "/cgi/svr/face/getface?type=1&uin=7", missing, {},
         "text/html"},
    };
    for (const CurrentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Received received = request(c.host, c.target)->readToEnd();
        EXPECT_EQ(received.end, StreamEnd::Closed);  // with close_notify
        const ParsedAnswer answer = parseAnswer(received.bytes);
        EXPECT_EQ(answer.statusLine, c.statusLine);
        EXPECT_EQ(answer.header("content-type"), c.contentType);
        // Every answer declares its real size, found files and error pages alike.
        EXPECT_EQ(answer.header("content-length"), std::to_string(answer.body.size()));
        if (!c.body.empty()) {
            EXPECT_TRUE(answer.body == c.body);
        }
    }
}

TEST_F(Tunnelling, LogsTheConnectAndTheRequestInsideWithItsHost) {
    // The temporary client is destroyed only after readToEnd, so the tunnel's whole exchange is
    // logged before the classic request starts.
    request("p.qlogo.cn", "/gh/7/7/640")->readToEnd();
    RawClient classic(server.port());
    ASSERT_TRUE(classic.send(getRequest("http://face2.qun.qq.com/cgi/svr/face/getface?type=4&me=1&uin=7")));
    EXPECT_EQ(parseAnswer(classic.readToEnd().bytes).body, patternBytes(3000, 1));

    // The requests run one after another, so there are three entries in order: the CONNECT, the
    // GET inside the tunnel, and the classic GET.
    ASSERT_TRUE(server.waitForRequests(3, RawClient::hangQuiet));
    const std::vector<LoggedRequest> log = server.requests();
    ASSERT_EQ(log.size(), 3u);
    // The CONNECT came from outside any tunnel, so its tunnelHost is empty. The request inside
    // keeps its origin-form requestLine, while shownLine rebuilds an https URL from tunnelHost.
    EXPECT_EQ(log[0].shownLine(), "CONNECT p.qlogo.cn:443 HTTP/1.1");
    EXPECT_EQ(log[0].tunnelHost, "");
    EXPECT_EQ(log[0].header("Proxy-Connection"), "Keep-Alive");
    EXPECT_EQ(log[1].requestLine, "GET /gh/7/7/640 HTTP/1.1");
    EXPECT_EQ(log[1].tunnelHost, "p.qlogo.cn");
    EXPECT_EQ(log[1].shownLine(), "GET https://p.qlogo.cn/gh/7/7/640 HTTP/1.1");
    EXPECT_EQ(log[1].header("host"), "p.qlogo.cn");
    EXPECT_EQ(log[2].shownLine(), "GET http://face2.qun.qq.com/cgi/svr/face/getface?type=4&me=1&uin=7 HTTP/1.0");

    // A line inside that is no request keeps its text, after the tunnel's place.
    server.clearRequests();
    // The log is cleared just above, so entry 0 is this CONNECT and entry 1 is the garbled line
    // that arrived inside the tunnel.
    auto garbled = tunnelTo("q1.qlogo.cn");
    ASSERT_TRUE(garbled->send("HELLO\r\n\r\n"));
    EXPECT_EQ(parseAnswer(garbled->readToEnd().bytes).statusLine, "HTTP/1.1 400 Bad Request");
    ASSERT_TRUE(server.waitForRequests(2, RawClient::hangQuiet));
    EXPECT_EQ(server.requests()[1].shownLine(), "[https://q1.qlogo.cn] HELLO");
}

// Host names match regardless of case. The port must be written and be exactly 443. A host with an
// extra prefix or suffix is refused, and so is the classic host even on 443.
TEST_F(Tunnelling, OpensTunnelsOnlyToTheCurrentServiceOnPort443) {
    struct ConnectCase {
        const char* target;
        std::string statusLine;
    };
    const std::vector<ConnectCase> cases = {
        {"Q1.QLogo.CN:443", established},
        {"p.qlogo.cn:443", established},
        {"example.com:443", "HTTP/1.1 403 Forbidden"},
        {"face1.qun.qq.com:443", "HTTP/1.1 403 Forbidden"},
        {"q1.qlogo.cn:80", "HTTP/1.1 403 Forbidden"},
        {"q1.qlogo.cn:4430", "HTTP/1.1 403 Forbidden"},
        {"q1.qlogo.cn", "HTTP/1.1 403 Forbidden"},
        {"q1.qlogo.cn.example:443", "HTTP/1.1 403 Forbidden"},
        {"xq1.qlogo.cn:443", "HTTP/1.1 403 Forbidden"},
    };
    for (const ConnectCase& c : cases) {
        SCOPED_TRACE(c.target);
        RawClient client(server.port());
        ASSERT_TRUE(client.send("CONNECT " + std::string(c.target) + " HTTP/1.1\r\nHost: " + c.target + "\r\n\r\n"));
        // An accepted tunnel stays open waiting for TLS, so it gets only a 200 ms look. A refused
        // one closes, so the default quiet period is enough.
        const Received received = client.readToEnd(c.statusLine == established ? 200ms : RawClient::hangQuiet);
        const ParsedAnswer answer = parseAnswer(received.bytes);
        EXPECT_EQ(answer.statusLine, c.statusLine);
        if (c.statusLine == established) {
            // The tunnel waits for the client's TLS, and sends nothing of its own.
            EXPECT_EQ(received.end, StreamEnd::StillOpen);
            EXPECT_TRUE(answer.body.empty());
        } else {
            EXPECT_EQ(received.end, StreamEnd::Closed);
            EXPECT_EQ(answer.header("content-type"), "text/html");
        }
    }
}

TEST(TunnelWithoutCertificates, IsRefusedWith503) {
    StandinServer server;
    ASSERT_TRUE(server.start());
    RawClient client(server.port());
    ASSERT_TRUE(client.send("CONNECT q1.qlogo.cn:443 HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(parseAnswer(client.readToEnd().bytes).statusLine, "HTTP/1.1 503 Service Unavailable");
    EXPECT_FALSE(server.useCertificates("/nonexistent"));
    EXPECT_NE(server.lastError().find("q1.qlogo.cn.pem"), std::string::npos) << server.lastError();
}

// Every choice is tried for both hosts. The choice stays in force until it is changed, so the
// final good case shows that the server recovers after bad certificates.
TEST_F(Tunnelling, PresentsTheCertificateChosenAndAClientRefusesEachBadOne) {
    struct CertificateCase {
        const char* name;
        CertificateChoice choice;
        long verifyResult;
    };
    const std::vector<CertificateCase> cases = {
        {"wrong name", CertificateChoice::WrongName, X509_V_ERR_HOSTNAME_MISMATCH},
        {"expired", CertificateChoice::Expired, X509_V_ERR_CERT_HAS_EXPIRED},
        {"unknown issuer", CertificateChoice::UnknownIssuer, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY},
        {"good again", CertificateChoice::Good, X509_V_OK},
    };
    for (const CertificateCase& c : cases) {
        for (const std::string host : {"q1.qlogo.cn", "p.qlogo.cn"}) {
            SCOPED_TRACE(std::string(c.name) + " for " + host);
            server.presentCertificate(c.choice);
            server.clearRequests();
            TlsClient client(server.port(), testAuthorityFolder() / testca::authority);
            ASSERT_EQ(client.openTunnel(host + ":443"), established);
            const Handshake handshake = client.handshake(host);
            EXPECT_EQ(handshake.done, c.verifyResult == X509_V_OK);
            EXPECT_EQ(handshake.verifyResult, c.verifyResult)
                << X509_verify_cert_error_string(handshake.verifyResult);
            if (!handshake.done) {
                // The refused tunnel carries no request.
                RawClient after(server.port());
                ASSERT_TRUE(after.send(getRequest("/cgi/svr/face/getface?uin=7")));
                after.readToEnd();
                ASSERT_TRUE(server.waitForRequests(2, RawClient::hangQuiet));
                EXPECT_EQ(server.requests().size(), 2u);
                EXPECT_EQ(server.requests()[1].tunnelHost, "");
            }
        }
    }
}

}  // namespace
}  // namespace standin::testing
