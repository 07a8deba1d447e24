// Misbehaviours inside the TLS tunnel, and one service misbehaving while the other
// answers as it should (what a client falling back from one to the other meets).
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

// The tunnel's host, used for the CONNECT target, the handshake's name check and the Host header.
// SetUp gives it a subfolder holding picture 7, so an answer that behaves carries those 4000
// pattern bytes.
const std::string avatarHostName = "q1.qlogo.cn";
const std::string avatarTarget = "/g?b=qq&nk=7&s=640";
// An absolute-form target, so the classic request is sent straight to the proxy port with no
// tunnel. Its uin 7 is answered from the folder's top-level 7.jpg, the 3000 bytes with pattern 1.
const std::string classicTarget = "http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=1&uin=7";

class TunnelMisbehaving : public ::testing::Test {
protected:
    // The two pictures differ in size and pattern, so any body shows which service answered it.
    // The ASSERTs end the test, with the server's last error as the message, when the certificates
    // or the listening socket could not be set up.
    void SetUp() override {
        folder.write("7.jpg", patternBytes(3000, 1));
        folder.write("q1.qlogo.cn/7.jpg", patternBytes(4000, 3));
        ASSERT_TRUE(server.useCertificates(testAuthorityFolder())) << server.lastError();
        ASSERT_TRUE(server.start()) << server.lastError();
    }

    // Opens a fresh tunnel and sends its GET before returning. The steps use EXPECT because an
    // ASSERT cannot leave a function that returns a value; a failed step is recorded and the
    // caller's read still shows how the stream ended.
    std::unique_ptr<TlsClient> current() {
        auto client = std::make_unique<TlsClient>(server.port(), testAuthorityFolder() / testca::authority);
        EXPECT_EQ(client->openTunnel(avatarHostName + ":443"), "HTTP/1.1 200 Connection established");
        EXPECT_TRUE(client->handshake(avatarHostName).done);
        EXPECT_TRUE(client->send(tunnelledGet(avatarHostName, avatarTarget)));
        return client;
    }

    // A plain connection that carries the classic request as it stands, with no CONNECT and no
    // TLS.
    std::unique_ptr<RawClient> classic() {
        auto client = std::make_unique<RawClient>(server.port());
        EXPECT_TRUE(client->send(getRequest(classicTarget)));
        return client;
    }

    // Declared before server because members are built in order: the folder exists when the server
    // takes its path, and it outlives the server.
    TempFolder folder;
    StandinServer server{folder.path};
};

// Each case has a misbehaviour that still finishes the answer and sends close_notify, so every
// stream must end Closed. With LyingContentLength the header says 5000 but only the 4000 picture
// bytes come before the close; with NoContentLength the close alone marks the body's end.
TEST_F(TunnelMisbehaving, AnswersThatEndWithCloseNotifySendTheirHeadAndBody) {
    struct FinishedCase {
        Misbehaviour how;
        std::string statusLine;
        std::optional<std::string> contentLength;
        std::optional<ByteBlock> body;  // nullopt: a page of the stand-in's
    };
    const ByteBlock picture = patternBytes(4000, 3);
    const std::vector<FinishedCase> cases = {
        {Misbehaviour::None, "HTTP/1.1 200 OK", "4000", picture},
        {Misbehaviour::LyingContentLength, "HTTP/1.1 200 OK", "5000", picture},
        {Misbehaviour::NoContentLength, "HTTP/1.1 200 OK", std::nullopt, picture},
        {Misbehaviour::EmptyBody, "HTTP/1.1 200 OK", "0", ByteBlock{}},
        {Misbehaviour::NotFoundPage, "HTTP/1.1 404 Not Found", std::nullopt, std::nullopt},
        {Misbehaviour::HtmlPage, "HTTP/1.1 200 OK", std::nullopt, std::nullopt},
    };
    for (const FinishedCase& c : cases) {
        SCOPED_TRACE(misbehaviourName(c.how));
        // The misbehaviour stays set until it is replaced, so each case overwrites the last one.
        // current() opens a new tunnel, so nothing is carried over from the previous case's
        // connection.
        server.setMisbehaviour(Service::Current, c.how);
        const Received received = current()->readToEnd();
        EXPECT_EQ(received.end, StreamEnd::Closed);
        const ParsedAnswer answer = parseAnswer(received.bytes);
        EXPECT_EQ(answer.statusLine, c.statusLine);
        if (c.body) {
            EXPECT_EQ(answer.header("content-length"), c.contentLength);
            EXPECT_TRUE(answer.body == *c.body);
        } else {
            EXPECT_EQ(answer.header("content-type"), "text/html");
            EXPECT_EQ(answer.header("content-length"), std::to_string(answer.body.size()));
            EXPECT_NE(std::string(answer.body.begin(), answer.body.end()).find("<html>"), std::string::npos);
        }
    }
}

TEST_F(TunnelMisbehaving, StalledBodySendsPartThenHoldsTheTunnelUntilTheServerStops) {
    server.setMisbehaviour(Service::Current, Misbehaviour::StalledBody);
    auto client = current();
    // Returns as soon as the head and 2000 body bytes are in, and the stream is still open. The
    // body must equal exactly the picture's first 2000 bytes, so the stall has to begin right at
    // that count.
    const Received first = client->readHeadAndBody(2000);
    ASSERT_EQ(first.end, StreamEnd::StillOpen);
    const ParsedAnswer answer = parseAnswer(first.bytes);
    EXPECT_EQ(answer.header("content-length"), "4000");
    const ByteBlock picture = patternBytes(4000, 3);
    EXPECT_TRUE(answer.body == ByteBlock(picture.begin(), picture.begin() + 2000));
    // A short look: a server that went on after it would slip through, one that
    // behaves never fails it.
    const Received later = client->readToEnd(100ms);
    EXPECT_EQ(later.end, StreamEnd::StillOpen);
    EXPECT_TRUE(later.bytes.empty());

    // Only stopping the server ends the stall. It drops the held tunnel without close_notify, so
    // the default read sees Truncated rather than going quiet.
    server.stop();
    EXPECT_EQ(client->readToEnd().end, StreamEnd::Truncated);  // no close_notify
}

TEST_F(TunnelMisbehaving, ResetsMidBodyOrAtOnce) {
    // A scripted body of 200000 bytes. The reset must come before more than half of it, 100000
    // bytes, has reached the client.
    server.setReply(Service::Current, Reply::misbehaving(Misbehaviour::ResetMidBody, patternBytes(200000)));
    Received received = current()->readToEnd();
    EXPECT_EQ(received.end, StreamEnd::Reset);
    EXPECT_LE(parseAnswer(received.bytes).body.size(), 100000u);

    // The scripted reply has to be cleared so that ResetAtOnce applies to the folder's answer. It
    // resets before any byte, so not even a head arrives.
    server.clearReply(Service::Current);
    server.setMisbehaviour(Service::Current, Misbehaviour::ResetAtOnce);
    received = current()->readToEnd();
    EXPECT_EQ(received.end, StreamEnd::Reset);
    EXPECT_TRUE(received.bytes.empty());
}

TEST_F(TunnelMisbehaving, EndlessBodyKeepsComingAndSilenceSendsNothing) {
    server.setMisbehaviour(Service::Current, Misbehaviour::EndlessBody);
    {
        auto client = current();
        // 8 MiB, 8388608 bytes, is far past the 4000 the header declares, yet the stream is still
        // open. Body bytes 4000 to 7999 must be the picture again, so the body repeats it.
        const Received received = client->readAtLeast(8 * 1024 * 1024);
        EXPECT_EQ(received.end, StreamEnd::StillOpen);
        const ParsedAnswer answer = parseAnswer(received.bytes);
        EXPECT_EQ(answer.header("content-length"), "4000");
        const ByteBlock picture = patternBytes(4000, 3);
        EXPECT_TRUE(ByteBlock(answer.body.begin() + 4000, answer.body.begin() + 8000) == picture);
    }
    server.setMisbehaviour(Service::Current, Misbehaviour::Silent);
    // Clearing the log makes waitForRequests(2) count only this tunnel's CONNECT and its GET. The
    // 100 ms look that follows starts only after the request is known to have arrived, so an empty
    // read means the server chose silence.
    server.clearRequests();
    auto silent = current();
    ASSERT_TRUE(server.waitForRequests(2, RawClient::hangQuiet));
    const Received nothing = silent->readToEnd(100ms);
    EXPECT_EQ(nothing.end, StreamEnd::StillOpen);
    EXPECT_TRUE(nothing.bytes.empty());
}

TEST_F(TunnelMisbehaving, ClassicServiceAloneMisbehavesWhileTheCurrentOneAnswers) {
    struct ClassicCase {
        Misbehaviour how;
        StreamEnd end;
        std::string statusLine;  // empty: nothing at all
        std::optional<std::string> contentType;
        std::optional<std::string> contentLength;
    };
    // The classic service answers in HTTP/1.0. Silent and ResetAtOnce give no status line at all,
    // which is checked as an empty one.
    const std::vector<ClassicCase> cases = {
        {Misbehaviour::Silent, StreamEnd::StillOpen, "", std::nullopt, std::nullopt},
        {Misbehaviour::HtmlPage, StreamEnd::Closed, "HTTP/1.0 200 OK", "text/html", std::nullopt},
        {Misbehaviour::EmptyBody, StreamEnd::Closed, "HTTP/1.0 200 OK", "image/jpeg", "0"},
        {Misbehaviour::ResetAtOnce, StreamEnd::Reset, "", std::nullopt, std::nullopt},
    };
    for (const ClassicCase& c : cases) {
        SCOPED_TRACE(misbehaviourName(c.how));
        server.setMisbehaviour(Service::Classic, c.how);
        // This is cleared for each case so that waiting for one request means this case's request
        // has arrived before the read begins.
        server.clearRequests();
        auto old = classic();
        ASSERT_TRUE(server.waitForRequests(1, RawClient::hangQuiet));
        // Silence is seen by a short look once the request has arrived.
        const Received received = old->readToEnd(c.end == StreamEnd::StillOpen ? 100ms : RawClient::hangQuiet);
        EXPECT_EQ(received.end, c.end);
        const ParsedAnswer answer = parseAnswer(received.bytes);
        EXPECT_EQ(answer.statusLine, c.statusLine);
        EXPECT_EQ(answer.header("content-type"), c.contentType);
        if (c.contentLength) {
            EXPECT_EQ(answer.header("content-length"), c.contentLength);
        }
        if (c.contentType == "text/html") {
            EXPECT_EQ(answer.header("content-length"), std::to_string(answer.body.size()));
        }

        // After each case a new tunnel to the current service still gets the whole picture with a
        // clean close, even while old still holds a connection to the misbehaving classic service.
        const Received fresh = current()->readToEnd();
        EXPECT_EQ(fresh.end, StreamEnd::Closed);
        EXPECT_TRUE(parseAnswer(fresh.bytes).body == patternBytes(4000, 3));
    }
}

// The reverse split: the current service resets at once while the classic one still answers from
// its folder.
TEST_F(TunnelMisbehaving, CurrentServiceAloneMisbehavesWhileTheClassicOneAnswers) {
    server.setMisbehaviour(Service::Current, Misbehaviour::ResetAtOnce);
    EXPECT_EQ(current()->readToEnd().end, StreamEnd::Reset);
    EXPECT_EQ(parseAnswer(classic()->readToEnd().bytes).body, patternBytes(3000, 1));

    // And a scripted reply for one service leaves the other to its folder.
    server.setMisbehaviour(Misbehaviour::None);
    // The script is set for Classic only, so the current service must keep answering from its host
    // subfolder.
    server.setReply(Service::Classic, Reply::withBody(bytesOf("scripted")));
    EXPECT_EQ(parseAnswer(classic()->readToEnd().bytes).body, bytesOf("scripted"));
    EXPECT_TRUE(parseAnswer(current()->readToEnd().bytes).body == patternBytes(4000, 3));
}

}  // namespace
}  // namespace standin::testing
