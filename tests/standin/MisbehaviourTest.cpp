// Scripted replies and every misbehaviour, seen from a bare socket: what the head
// says, which bytes come, and how the stream ends.
#include "RawClient.h"
#include "TempFolder.h"
#include "standin/StandinServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace standin::testing {
namespace {

using namespace std::chrono_literals;

// uin 7, used wherever the request just has to reach the reply logic.
const std::string pictureTarget = "/cgi/svr/face/getface?type=1&me=123456789&uin=7";

// The server here has no folder; each test sets a reply or points it at a temporary folder itself.
class Misbehaving : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.lastError(); }

    // Each call opens a new connection and sends one picture request. The unique_ptr lets a caller
    // keep the connection open for later reads, or drop it right after reading.
    std::unique_ptr<RawClient> request() {
        auto client = std::make_unique<RawClient>(server.port());
        EXPECT_TRUE(client->send(getRequest(pictureTarget)));
        return client;
    }

    StandinServer server;
};

// contentLength std::nullopt means the header must be absent.
struct FinishedCase {
    const char* name;
    Reply reply;
    std::string statusLine;
    std::optional<std::string> contentLength;
    ByteBlock body;
};

TEST_F(Misbehaving, RepliesThatEndByClosingSendTheirHeadAndBody) {
    const ByteBlock body = patternBytes(5000);
    // Rows using withBody show that a given length string is sent as is, even when it is "0" or
    // "abc", while the full body still follows and the connection ends by close. NotFoundPage
    // without a body gets a generated page; EmptyBody sends length 0 and no bytes;
    // LyingContentLength claims 6000 for 5000 bytes.
    const std::vector<FinishedCase> cases = {
        {"honest length", Reply::withBody(body), "HTTP/1.0 200 OK", "5000", body},
        {"no length", Reply::withBody(body, std::nullopt), "HTTP/1.0 200 OK", std::nullopt, body},
        {"length zero", Reply::withBody(body, "0"), "HTTP/1.0 200 OK", "0", body},
        {"unparsable length", Reply::withBody(body, "abc"), "HTTP/1.0 200 OK", "abc", body},
        {"long body", Reply::withBody(patternBytes(300000)), "HTTP/1.0 200 OK", "300000", patternBytes(300000)},
        {"not found page", Reply::misbehaving(Misbehaviour::NotFoundPage), "HTTP/1.0 404 Not Found", std::nullopt,
         {}},
        {"not found page of our own", Reply::misbehaving(Misbehaviour::NotFoundPage, bytesOf("<p>gone</p>")),
         "HTTP/1.0 404 Not Found", "11", bytesOf("<p>gone</p>")},
        {"empty body", Reply::misbehaving(Misbehaviour::EmptyBody, body), "HTTP/1.0 200 OK", "0", {}},
        {"no content length", Reply::misbehaving(Misbehaviour::NoContentLength, body), "HTTP/1.0 200 OK",
         std::nullopt, body},
        {"lying length", Reply::misbehaving(Misbehaviour::LyingContentLength, body), "HTTP/1.0 200 OK", "6000",
         body},
    };
    for (const FinishedCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(c.reply);
        // The temporary client lives until the end of this statement, so it has read everything
        // before it is closed.
        const Received received = request()->readToEnd();
        EXPECT_EQ(received.end, StreamEnd::Closed);
        const ParsedAnswer answer = parseAnswer(received.bytes);
        EXPECT_EQ(answer.statusLine, c.statusLine);
        EXPECT_EQ(answer.header("connection"), "close");
        // The generated page's text is not fixed, so only its type, an html tag and a consistent
        // length are checked.
        if (c.reply.how == Misbehaviour::NotFoundPage && c.body.empty()) {
            EXPECT_EQ(answer.header("content-type"), "text/html");
            EXPECT_NE(std::string(answer.body.begin(), answer.body.end()).find("<html>"), std::string::npos);
            EXPECT_EQ(answer.header("content-length"), std::to_string(answer.body.size()));
            continue;
        }
        // Compares as optionals, so an absent header matches std::nullopt only.
        EXPECT_EQ(answer.header("content-length"), c.contentLength);
        EXPECT_TRUE(answer.body == c.body);
    }
}

TEST_F(Misbehaving, LyingLengthCanClaimLessThanItSends) {
    // An explicit contentLength replaces the lie's own value: 3 claimed, all 100 bytes sent.
    Reply reply = Reply::misbehaving(Misbehaviour::LyingContentLength, patternBytes(100));
    reply.contentLength = "3";
    server.setReply(reply);
    const ParsedAnswer answer = parseAnswer(request()->readToEnd().bytes);
    EXPECT_EQ(answer.header("content-length"), "3");
    EXPECT_EQ(answer.body, patternBytes(100));
}

TEST_F(Misbehaving, ReplyOverridesTheFolderUntilCleared) {
    TempFolder folder;
    folder.write("7.gif", bytesOf("GIF89a"));
    server.setFolder(folder.path);
    Reply status = Reply::withBody(bytesOf("oops"));
    // The status line's reason phrase comes from the code alone: 500 gives "Internal Server
    // Error".
    status.status = 500;
    status.contentType = "text/plain";
    server.setReply(status);
    ParsedAnswer answer = parseAnswer(request()->readToEnd().bytes);
    EXPECT_EQ(answer.statusLine, "HTTP/1.0 500 Internal Server Error");
    EXPECT_EQ(answer.header("content-type"), "text/plain");
    EXPECT_EQ(answer.body, bytesOf("oops"));

    // Once cleared, answers come from the folder again, with the type taken from the file's
    // extension.
    server.clearReply();
    answer = parseAnswer(request()->readToEnd().bytes);
    EXPECT_EQ(answer.header("content-type"), "image/gif");
    EXPECT_EQ(answer.body, bytesOf("GIF89a"));
}

TEST_F(Misbehaving, FolderAnswersMisbehaveWhenAsked) {
    TempFolder folder;
    folder.write("default.jpg", patternBytes(2000));
    server.setFolder(folder.path);
    // setMisbehaviour applies to answers built from the folder, not only to scripted replies.
    server.setMisbehaviour(Misbehaviour::NoContentLength);
    ParsedAnswer answer = parseAnswer(request()->readToEnd().bytes);
    EXPECT_EQ(answer.header("content-length"), std::nullopt);
    EXPECT_EQ(answer.body, patternBytes(2000));

    // NotFoundPage wins even though default.jpg would answer this uin.
    server.setMisbehaviour(Misbehaviour::NotFoundPage);
    answer = parseAnswer(request()->readToEnd().bytes);
    EXPECT_EQ(answer.statusLine, "HTTP/1.0 404 Not Found");
    EXPECT_EQ(answer.header("content-type"), "text/html");
}

TEST_F(Misbehaving, StalledBodySendsPartThenHoldsTheConnectionOpen) {
    const ByteBlock body = patternBytes(10000);
    server.setReply(Reply::misbehaving(Misbehaviour::StalledBody, body));
    auto client = request();
    // Reads until the head and 5000 body bytes have arrived; with a 10000-byte body the server
    // sends exactly the first 5000 and stops.
    const Received first = client->readHeadAndBody(5000);
    ASSERT_EQ(first.end, StreamEnd::StillOpen);
    const ParsedAnswer answer = parseAnswer(first.bytes);
    // The header still claims the full 10000 bytes.
    EXPECT_EQ(answer.header("content-length"), "10000");
    EXPECT_EQ(answer.body, ByteBlock(body.begin(), body.begin() + 5000));
    // Nothing more comes, and the connection stays until the server stops. (A server
    // that went on after this short look would slip through; one that behaves never
    // fails it, however slow the machine.)
    const Received later = client->readToEnd(100ms);
    // After 100 ms of silence the read gives up with the connection still open and nothing
    // received.
    EXPECT_EQ(later.end, StreamEnd::StillOpen);
    EXPECT_TRUE(later.bytes.empty());

    server.stop();
    // Stopping the server closes the held connection.
    EXPECT_EQ(client->readToEnd().end, StreamEnd::Closed);
}

TEST_F(Misbehaving, StalledBodyStopsWhereTold) {
    Reply reply = Reply::misbehaving(Misbehaviour::StalledBody, patternBytes(10000));
    // cutAfter sets where the stalled body stops, here after 10 bytes; the "abc" length is still
    // passed through as is.
    reply.cutAfter = 10;
    reply.contentLength = "abc";
    server.setReply(reply);
    auto client = request();
    const Received first = client->readHeadAndBody(10);
    ASSERT_EQ(first.end, StreamEnd::StillOpen);
    const ParsedAnswer answer = parseAnswer(first.bytes);
    EXPECT_EQ(answer.header("content-length"), "abc");
    const ByteBlock sent = patternBytes(10000);
    EXPECT_EQ(answer.body, ByteBlock(sent.begin(), sent.begin() + 10));
    const Received later = client->readToEnd(100ms);
    EXPECT_EQ(later.end, StreamEnd::StillOpen);
    EXPECT_TRUE(later.bytes.empty());
}

TEST_F(Misbehaving, ResetMidBodyResetsAfterPartOfTheBody) {
    server.setReply(Reply::misbehaving(Misbehaviour::ResetMidBody, patternBytes(200000)));
    const Received received = request()->readToEnd();
    // The connection ends with a reset instead of a close.
    EXPECT_EQ(received.end, StreamEnd::Reset);
    const ParsedAnswer answer = parseAnswer(received.bytes);
    EXPECT_EQ(answer.header("content-length"), "200000");
    // At most half of the 200000 announced bytes arrive before the reset.
    EXPECT_LE(answer.body.size(), 100000u);
}

TEST_F(Misbehaving, EndlessBodyKeepsComingAndTheServerOutlivesTheClient) {
    // The body bytes repeat with no length header and no end.
    server.setReply(Reply::misbehaving(Misbehaviour::EndlessBody, bytesOf("abc")));
    {
        auto client = request();
        // Reads until at least 8 MiB have arrived, which an endless body always delivers.
        const Received received = client->readAtLeast(8 * 1024 * 1024);
        EXPECT_EQ(received.end, StreamEnd::StillOpen);
        const ParsedAnswer answer = parseAnswer(received.bytes);
        EXPECT_EQ(answer.header("content-length"), std::nullopt);
        ASSERT_GE(answer.body.size(), 3000u);
        // The first 9 bytes show "abc" repeated.
        EXPECT_EQ(std::string(answer.body.begin(), answer.body.begin() + 9), "abcabcabc");
    }
    // The client went away mid-stream; the next one is served as usual.
    server.setReply(Reply::withBody(bytesOf("after")));
    // The dropped client must not have stopped or jammed the server.
    EXPECT_EQ(parseAnswer(request()->readToEnd().bytes).body, bytesOf("after"));
}

TEST_F(Misbehaving, StopIsPromptWithStalledAndEndlessTransfersOpen) {
    server.setReply(Reply::misbehaving(Misbehaviour::StalledBody, patternBytes(1000)));
    auto stalled = request();
    ASSERT_EQ(stalled->readHeadAndBody(500).end, StreamEnd::StillOpen);
    // EndlessBody with no body of its own still streams data, as the read below needs at least 1
    // MiB.
    server.setReply(Reply::misbehaving(Misbehaviour::EndlessBody));
    auto endless = request();
    ASSERT_GE(endless->readAtLeast(1024 * 1024).bytes.size(), 1024u * 1024u);
    RawClient silent(server.port());  // connected, never sends a request
    // Waits until the server has received two requests; the silent connection never sends one and
    // so does not count.
    ASSERT_TRUE(server.waitForRequests(2, RawClient::hangQuiet));

    // A stop that waited for the transfers would never return; one that waited for
    // the silent connection would take the server's 10 s idle limit. An honest stop
    // takes milliseconds.
    const auto before = std::chrono::steady_clock::now();
    server.stop();
    // 8 s stays below the 10 s idle limit, so a stop that waited for the silent connection would
    // fail this.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 8s);
    EXPECT_FALSE(server.running());
    EXPECT_EQ(stalled->readToEnd().end, StreamEnd::Closed);
    EXPECT_NE(endless->readToEnd().end, StreamEnd::StillOpen);
    EXPECT_NE(silent.readToEnd().end, StreamEnd::StillOpen);
    // After stop the port accepts no new connections.
    EXPECT_FALSE(RawClient(server.port()).connected());
}

TEST_F(Misbehaving, StalledConnectionsDoNotHoldUpOthers) {
    server.setReply(Reply::misbehaving(Misbehaviour::StalledBody, patternBytes(1000)));
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (int i = 0; i < 8; ++i) stalled.push_back(request());
    // All eight requests must have arrived before the reply changes, or some of them would get the
    // quick reply instead of stalling.
    ASSERT_TRUE(server.waitForRequests(8, RawClient::hangQuiet));
    server.setReply(Reply::withBody(bytesOf("quick")));
    // A server held up by the stalled ones would never answer.
    EXPECT_EQ(parseAnswer(request()->readToEnd().bytes).body, bytesOf("quick"));
    // Eight stalled connections plus the quick one.
    EXPECT_EQ(server.acceptedConnections(), 9u);
}

TEST(StandinServerLife, CanStopTwiceAndStartAgain) {
    StandinServer server;
    ASSERT_TRUE(server.start());
    // A second start while running fails.
    EXPECT_FALSE(server.start());
    server.stop();
    // A second stop on a stopped server must be harmless.
    server.stop();
    ASSERT_TRUE(server.start());
    server.setReply(Reply::withBody(bytesOf("again")));
    // port() is read after the restart, so a new port works as well as the old one.
    RawClient client(server.port());
    ASSERT_TRUE(client.send(getRequest("/")));
    EXPECT_EQ(parseAnswer(client.readToEnd().bytes).body, bytesOf("again"));
}

TEST(StandinServerLife, ReportsAPortInUse) {
    StandinServer first;
    ASSERT_TRUE(first.start());
    StandinServer second;
    // Binding the port the first server holds must fail, and the error must name the bind step.
    EXPECT_FALSE(second.start(first.port()));
    EXPECT_NE(second.lastError().find("bind"), std::string::npos);
}

}  // namespace
}  // namespace standin::testing
