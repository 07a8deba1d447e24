// The stand-in answers picture requests from its folder, in origin form and as a
// proxy, byte for byte, and answers everything else with a sensible error page.
#include "RawClient.h"
#include "TempFolder.h"
#include "standin/StandinServer.h"

#include <gtest/gtest.h>

namespace standin::testing {
namespace {

// The uin value is left open, so each case appends its own.
const std::string query = "/cgi/svr/face/getface?type=1&me=123456789&uin=";

// Each test gets a fresh temporary folder and a server serving it. folder is declared before
// server, so folder.path is already built when server is constructed from it; members are
// destroyed in reverse, so the server goes before its folder.
class FolderServing : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("7.jpg", patternBytes(3000, 7));
        // Shares the prefix "7" with 7.jpg, so a uin match by prefix would show up as the wrong
        // file.
        folder.write("77.pcx", patternBytes(900, 77));
        // A negative uin must still map to a file name.
        folder.write("-5.bmp", patternBytes(5000, 5));
        // Served for any uin that has no file of its own.
        folder.write("default.jpg", patternBytes(1234, 99));
        folder.write("8.tar.gz", patternBytes(10, 8));  // not "8" plus one extension
        // A failed start stops the test here and prints the server's error.
        ASSERT_TRUE(server.start()) << server.lastError();
    }

    // Each call opens a new connection, sends the raw request and reads until the server hangs up;
    // every answer ends with the connection closed, so anything else counts as a failure.
    ParsedAnswer ask(const std::string& request) {
        RawClient client(server.port());
        EXPECT_TRUE(client.send(request));
        const Received received = client.readToEnd();
        EXPECT_EQ(received.end, StreamEnd::Closed);
        return parseAnswer(received.bytes);
    }

    TempFolder folder;
    // Serves files from the fixture's folder, which must be initialised first.
    StandinServer server{folder.path};
};

// version is both sent in the request line and expected back in the status line.
struct PictureCase {
    const char* name;
    std::string target;
    std::string version;
    ByteBlock expected;
    std::string contentType;
};

TEST_F(FolderServing, AnswersEachUinWithItsFileOrTheDefault) {
    const std::vector<PictureCase> cases = {
        {"origin form", query + "7", "HTTP/1.0", patternBytes(3000, 7), "image/jpeg"},
        {"HTTP/1.1", query + "7", "HTTP/1.1", patternBytes(3000, 7), "image/jpeg"},
        {"negative uin", query + "-5", "HTTP/1.0", patternBytes(5000, 5), "image/bmp"},
        {"longer uin sharing a prefix", query + "77", "HTTP/1.0", patternBytes(900, 77), "image/x-pcx"},
        {"absolute form, as a proxy", "http://face1.qun.qq.com" + query + "7", "HTTP/1.0", patternBytes(3000, 7),
         "image/jpeg"},
        {"absolute form with a port", "http://face1.qun.qq.com:8080" + query + "-5", "HTTP/1.1",
         patternBytes(5000, 5), "image/bmp"},
        {"absolute form with the default port, as WinINet writes it",
         "http://face2.qun.qq.com:80/cgi/svr/face/getface?type=4&me=123456789&uin=7", "HTTP/1.1",
         patternBytes(3000, 7), "image/jpeg"},
        {"unknown uin", query + "8", "HTTP/1.0", patternBytes(1234, 99), "image/jpeg"},
        {"empty uin", query + "", "HTTP/1.0", patternBytes(1234, 99), "image/jpeg"},
        {"no uin at all", "/cgi/svr/face/getface?type=4&me=1", "HTTP/1.0", patternBytes(1234, 99), "image/jpeg"},
        {"uin that climbs out of the folder", query + "../7", "HTTP/1.0", patternBytes(1234, 99), "image/jpeg"},
        {"uin with the extension", query + "7.jpg", "HTTP/1.0", patternBytes(1234, 99), "image/jpeg"},
        {"fragment is not part of the uin", query + "7#x", "HTTP/1.0", patternBytes(3000, 7), "image/jpeg"},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sends a full request with one Host header and the blank line that ends the
        // head.
        const ParsedAnswer answer = ask("GET " + c.target + " " + c.version + "\r\nHost: x\r\n\r\n");
        ASSERT_TRUE(answer.hasHead);
        // The status line echoes the version the request used.
        EXPECT_EQ(answer.statusLine, c.version + " 200 OK");
        EXPECT_EQ(answer.body, c.expected);
        // content-length must equal the file size exactly, e.g. 3000 for 7.jpg.
        EXPECT_EQ(answer.header("content-length"), std::to_string(c.expected.size()));
        EXPECT_EQ(answer.header("content-type"), c.contentType);
        EXPECT_EQ(answer.header("connection"), "close");
    }
}

TEST_F(FolderServing, AnswersWhatIsNotAPictureRequestWithAnErrorPage) {
    struct ErrorCase {
        const char* name;
        std::string request;
        std::string statusLine;
    };
    const std::vector<ErrorCase> cases = {
        {"other path", getRequest("/favicon.ico"), "HTTP/1.0 404 Not Found"},
        {"picture path as a prefix", getRequest("/cgi/svr/face/getface2?uin=7"), "HTTP/1.0 404 Not Found"},
        {"other method", "POST " + query + "7 HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 501 Not Implemented"},
        {"no version", "GET " + query + "7\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"bare line ends", "GET /nothing HTTP/1.0\n\n", "HTTP/1.0 404 Not Found"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedAnswer answer = ask(c.request);
        EXPECT_EQ(answer.statusLine, c.statusLine);
        EXPECT_EQ(answer.header("content-type"), "text/html");
        // Error pages carry their own length, which must match the body actually sent.
        EXPECT_EQ(answer.header("content-length"), std::to_string(answer.body.size()));
        EXPECT_FALSE(answer.body.empty());
    }
}

TEST_F(FolderServing, FolderWithoutDefaultAnswersUnknownUinsWithNotFound) {
    // Without default.jpg an unknown uin has nothing to fall back on and gets 404, while a uin
    // with its own file is still served.
    std::filesystem::remove(folder.path / "default.jpg");
    EXPECT_EQ(ask(getRequest(query + "8")).statusLine, "HTTP/1.0 404 Not Found");
    EXPECT_EQ(ask(getRequest(query + "7")).body, patternBytes(3000, 7));
}

// A uin.redirect file holds a status code, optionally followed by a location; trailing LF or CRLF
// is not part of the location. A missing location, a code outside the redirect set or a non-number
// gives 500 with no location header.
TEST_F(FolderServing, RedirectEntriesAnswerWithTheirStatusAndLocation) {
    struct RedirectCase {
        const char* name;
        std::string entry;
        std::string statusLine;
        std::optional<std::string> location;
    };
    const std::vector<RedirectCase> cases = {
        {"moved", "301 " + query + "7\n", "HTTP/1.0 301 Moved Permanently", query + "7"},
        {"see other, absolute", "303 http://other.host/x?uin=7", "HTTP/1.0 303 See Other", "http://other.host/x?uin=7"},
        {"temporary, relative", "307 getface?uin=7\r\n", "HTTP/1.0 307 Temporary Redirect", "getface?uin=7"},
        {"permanent", "308 /p", "HTTP/1.0 308 Permanent Redirect", "/p"},
        {"no location", "302\n", "HTTP/1.0 500 Internal Server Error", std::nullopt},
        {"not a redirect status", "200 /p", "HTTP/1.0 500 Internal Server Error", std::nullopt},
        {"not a number", "3xx /p", "HTTP/1.0 500 Internal Server Error", std::nullopt},
    };
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is overwritten for each case, so the server has to read it anew on every
        // request.
        folder.write("11.redirect", bytesOf(c.entry));
        const ParsedAnswer answer = ask(getRequest(query + "11"));
        EXPECT_EQ(answer.statusLine, c.statusLine);
        EXPECT_EQ(answer.header("location"), c.location);
        EXPECT_EQ(answer.header("content-type"), "text/html");
        EXPECT_EQ(answer.header("content-length"), std::to_string(answer.body.size()));
    }
    // The lexically first entry of a uin is served (7.jpg before 7.redirect).
    folder.write("7.redirect", bytesOf("302 /elsewhere"));
    // 7.jpg sorts before 7.redirect, so the picture still wins.
    EXPECT_EQ(ask(getRequest(query + "7")).body, patternBytes(3000, 7));
    // Adding 7.redirect must not change what other uins get.
    EXPECT_EQ(ask(getRequest(query + "8")).body, patternBytes(1234, 99));
}

TEST_F(FolderServing, PicksUpAFileReplacedWhileRunning) {
    // The file is replaced after the server started, so an answer read from a copy taken at start
    // would fail.
    folder.write("7.jpg", patternBytes(4321, 70));
    EXPECT_EQ(ask(getRequest(query + "7")).body, patternBytes(4321, 70));
}

TEST_F(FolderServing, StreamsALargeBodyWhole) {
    // Many partial writes: a slip in the offsets would show as a misplaced chunk.
    const ByteBlock large = patternBytes(24 * 1024 * 1024 + 17, 3);
    folder.write("9.bmp", large);
    const ParsedAnswer answer = ask(getRequest(query + "9"));
    EXPECT_EQ(answer.header("content-length"), std::to_string(large.size()));
    // EXPECT_TRUE on == reports only true or false, so a mismatch does not print both 24 MiB
    // blocks.
    EXPECT_TRUE(answer.body == large);
}

TEST_F(FolderServing, HangsUpOnAHeadThatNeverEnds) {
    RawClient client(server.port());
    // 100 KiB of header with no blank line; the server must give up on the head rather than keep
    // waiting.
    ASSERT_TRUE(client.send("GET / HTTP/1.0\r\nX-Long: " + std::string(100 * 1024, 'a')));
    const Received received = client.readToEnd();
    // Either a close or a reset is accepted, as long as the connection does not stay open.
    EXPECT_NE(received.end, StreamEnd::StillOpen);
    EXPECT_EQ(parseAnswer(received.bytes).statusLine, "HTTP/1.1 431 Request Header Fields Too Large");
}

}  // namespace
}  // namespace standin::testing
