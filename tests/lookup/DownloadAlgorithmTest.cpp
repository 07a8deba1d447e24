// downloadBytes over a scripted layer: the order of the calls, what each failure
// closes, the read size rule and the limits.
#include "FakeInternet.h"
#include "lookup/DownloadBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>
#include <optional>
#include <string>

namespace {

// An http address with a query, short enough for every part buffer.
const char* const address = "http://pictures.example/cgi/face?uin=7";
// The calls the scripted layer records on the way to an open request: three setOption calls, one
// on the root and two on the connection, come between connect and openRequest.
const std::string happyPrefix =
    "canonicalize;crack;openRoot;connect;setOption 38 root;setOption 43 connection;"
    "setOption 44 connection;openRequest";

ByteBlock bytes(const std::string& text) { return ByteBlock(text.begin(), text.end()); }

// The step the layer is told to fail at, and the whole call text expected afterwards, closes
// included.
struct FailureCase {
    const char* failAt;
    std::string calls;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << "fails at " << c.failAt; }

class DownloadFailure : public testing::TestWithParam<FailureCase> {};

// A failure at any step gives the empty block, stops further calls and closes what this download
// opened, request before connection. The root handle belongs to InternetRoot: it is counted while
// root exists and is closed when root leaves the inner scope.
TEST_P(DownloadFailure, EndsEmptyAndClosesWhatItOpenedInOrder) {
    FakeInternet fake;
    fake.failAt = GetParam().failAt;
    fake.chunks = {bytes("picture")};
    {
        InternetRoot root(fake);
        EXPECT_TRUE(downloadBytes(address, root).empty());
        EXPECT_EQ(fake.callText(), GetParam().calls);
        EXPECT_EQ(fake.openHandles(), root.isOpen() ? 1u : 0u);
    }
    EXPECT_EQ(fake.openHandles(), 0u);
}

// A failure at connect or earlier closes nothing; from openRequest on the connection is closed,
// and after send the request first; the query comes between send and the first read.
INSTANTIATE_TEST_SUITE_P(
    EachStep, DownloadFailure,
    testing::Values(FailureCase{"canonicalize", "canonicalize"},
                    FailureCase{"crack", "canonicalize;crack"},
                    FailureCase{"openRoot", "canonicalize;crack;openRoot"},
                    FailureCase{"connect", "canonicalize;crack;openRoot;connect"},
                    FailureCase{"openRequest", happyPrefix + ";close connection"},
                    FailureCase{"send", happyPrefix + ";send;close request;close connection"},
                    FailureCase{"read",
                                happyPrefix + ";send;query;read;close request;close connection"}));

// Two chunks and then a read giving nothing, the end mark: three reads in all before the closes.
TEST(DownloadBytes, ASuccessReadsUntilTheEndMarkAndClosesRequestThenConnection) {
    FakeInternet fake;
    fake.contentLength.emplace("10");
    fake.chunks = {bytes("01234"), bytes("56789")};
    InternetRoot root(fake);
    EXPECT_EQ(downloadBytes(address, root), bytes("0123456789"));
    EXPECT_EQ(fake.callText(),
              happyPrefix + ";send;query;read;read;read;close request;close connection");
    EXPECT_EQ(fake.lastRequestFlags, 0x84000000u);
}

// The root's first option failing does not stop the download.
TEST(DownloadBytes, FailedProxyOptionsAreIgnored) {
    FakeInternet fake;
    fake.failAt = "setOption 38 root";
    fake.chunks = {bytes("picture")};
    InternetRoot root(fake);
    EXPECT_EQ(downloadBytes(address, root), bytes("picture"));
}

TEST(DownloadBytes, AbsentOrEmptyAddressAsksNothing) {
    FakeInternet fake;
    InternetRoot root(fake);
    // A null or empty address ends the call before canonicalize, so no call is recorded.
    EXPECT_TRUE(downloadBytes(nullptr, root).empty());
    EXPECT_TRUE(downloadBytes("", root).empty());
    EXPECT_TRUE(fake.calls.empty());
}

TEST(DownloadBytes, SchemeDecidesTheFlagsOrEndsTheCall) {
    struct Case {
        const char* address;
        std::optional<std::uint32_t> flags;  // none: nothing is opened
    };
    // The scheme is matched without regard to case, "HTTPS" included, and picks the request flags;
    // ftp and file schemes end after crack with nothing opened.
    for (const Case& c : {Case{"http://h/p", 0x84000000u}, Case{"HTTPS://h/p", 0x84800000u},
                          Case{"ftp://h/p", std::nullopt}, Case{"file:///etc/passwd", std::nullopt}}) {
        SCOPED_TRACE(c.address);
        FakeInternet fake;
        fake.chunks = {bytes("x")};
        InternetRoot root(fake);
        const ByteBlock result = downloadBytes(c.address, root);
        if (c.flags) {
            EXPECT_EQ(result, bytes("x"));
            EXPECT_EQ(fake.lastRequestFlags, *c.flags);
        } else {
            EXPECT_TRUE(result.empty());
            EXPECT_EQ(fake.callText(), "canonicalize;crack");
        }
    }
}

TEST(DownloadBytes, CanonicalizeIsRetriedWithTheSizeItNamed) {
    FakeInternet fake;
    // The first canonicalize gets a 2084-byte buffer; the layer answers that it needs 5000 and the
    // second call gets exactly that.
    fake.canonicalNeeds = 5000;
    fake.chunks = {bytes("x")};
    InternetRoot root(fake);
    EXPECT_EQ(downloadBytes(address, root), bytes("x"));
    EXPECT_EQ(fake.canonicalBufferSizes, (std::vector<std::uint32_t>{2084, 5000}));
}

TEST(DownloadBytes, ReadSizeFollowsContentLength) {
    struct Case {
        std::optional<std::string> contentLength;
        std::uint32_t readSize;
    };
    // No length, or one reading as zero, negative or no number, gives 10240; otherwise the length
    // plus one, capped at 102400, so "5000" gives 5001 and "7000000" the cap. Leading blanks and a
    // plus sign are accepted and trailing text ignored: " \t+42xyz" gives 43.
    const Case cases[] = {
        {std::nullopt, 10240}, {"5000", 5001},     {"102398", 102399}, {"102399", 102400},
        {"102400", 102400},    {"7000000", 102400}, {"99999999999999999999999", 102400},
        {"0", 10240},          {"-5", 10240},       {"abc", 10240},     {" \t+42xyz", 43},
        {"-", 10240},          {"1", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentLength.value_or("(none)"));
        FakeInternet fake;
        fake.contentLength = c.contentLength;
        fake.chunks = {bytes("a")};
        InternetRoot root(fake);
        EXPECT_EQ(downloadBytes(address, root), bytes("a"));
        // Two reads with the same size: the chunk, then the end mark.
        EXPECT_EQ(fake.readSizes, (std::vector<std::uint32_t>{c.readSize, c.readSize}));
    }
}

TEST(DownloadBytes, FragmentNeverReachesTheRequest) {
    FakeInternet fake;
    InternetRoot root(fake);
    downloadBytes("http://h/cgi?type=1&uin=7#part#more", root);
    // Everything from the first '#' is dropped; the request gets the path and the query.
    EXPECT_EQ(fake.lastObjectName, "/cgi?type=1&uin=7");
}

TEST(DownloadBytes, PartsLongerThanTheirBuffersEndTheCallBeforeAnythingOpens) {
    // A path of 2048 characters, a host of 256 and a user name of 128 each end the call after
    // crack; the 2047-character path below still downloads.
    const std::string longPath = "http://h/" + std::string(2047, 'p');  // 2048 with the "/"
    const std::string longHost = "http://" + std::string(256, 'h') + "/";
    const std::string longUser = "http://" + std::string(128, 'u') + "@h/";
    for (const std::string& a : {longPath, longHost, longUser}) {
        FakeInternet fake;
        InternetRoot root(fake);
        EXPECT_TRUE(downloadBytes(a.c_str(), root).empty());
        EXPECT_EQ(fake.callText(), "canonicalize;crack");
    }
    FakeInternet fake;
    InternetRoot root(fake);
    fake.chunks = {bytes("x")};
    const std::string longestPath = "http://h/" + std::string(2046, 'p');
    EXPECT_EQ(downloadBytes(longestPath.c_str(), root), bytes("x"));
}

// The root opens on first use and stays closed after a failed open, so the next download tries
// again; three downloads thus make two openRoot calls, the last two sharing one root.
TEST(DownloadBytes, RootOpensOnceAndAFailedOpenIsTriedAgain) {
    FakeInternet fake;
    fake.chunks = {bytes("x")};
    InternetRoot root(fake);
    fake.failAt = "openRoot";
    EXPECT_TRUE(downloadBytes(address, root).empty());
    fake.failAt.clear();
    downloadBytes(address, root);
    downloadBytes(address, root);
    EXPECT_EQ(fake.openRootCalls, 2u);
    EXPECT_TRUE(root.isOpen());
}

TEST(DownloadBytes, AReadFailingAfterPartOfTheBodyKeepsThatPart) {
    FakeInternet fake;
    fake.chunks = {bytes("half a pic")};
    fake.failAfterChunks = true;
    InternetRoot root(fake);
    EXPECT_EQ(downloadBytes(address, root), bytes("half a pic"));
    // The one open handle is the root's; the request and connection were closed.
    EXPECT_EQ(fake.openHandles(), 1u);
}

// The body of two chunks, or of 100 KiB chunks for ever; the read after them fails if
// asked.
DownloadedBody downloadScripted(bool failAfterChunks, bool endless) {
    // The layer and root are local, so every handle is closed by the time the body is returned.
    FakeInternet fake;
    fake.chunks = {bytes("a whole"), bytes(" picture")};
    if (endless)
        fake.chunks = {ByteBlock(102400, 0x5A)};
    fake.endlessChunks = endless;
    fake.failAfterChunks = failAfterChunks;
    InternetRoot root(fake);
    return downloadBody(address, root);
}

// Whole means every read succeeded to the end mark; a failed read keeps the part but
// says it is cut; a body past the limit gives nothing.
TEST(DownloadBody, TellsAWholeBodyFromOneCutShort) {
    struct Case {
        const char* name;
        bool failAfterChunks;
        bool endless;
        ByteBlock body;
        bool whole;
    };
    const Case cases[] = {
        {"to the end", false, false, bytes("a whole picture"), true},
        {"a read fails", true, false, bytes("a whole picture"), false},
        {"past the limit", false, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DownloadedBody got = downloadScripted(c.failAfterChunks, c.endless);
        EXPECT_EQ(got.bytes, c.body);
        EXPECT_EQ(got.whole, c.whole);
    }
}

// Each wait asked for goes on the connection, under its option, before the request
// opens; a wait of 0 is not set at all.
TEST(DownloadBody, TheWaitsGoOnTheConnectionBeforeTheRequestOpens) {
    FakeInternet fake;
    InternetRoot root(fake);
    // setupMs of 0 is left out of the expected options below.
    downloadBody(address, root, AnswerWait{.connectMs = 1, .receiveMs = 2, .answerMs = 3, .setupMs = 0, .exchangeMs = 5});
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected{{internet::optionConnectTimeout, 1},
                                                          {internet::optionReceiveTimeout, 2},
                                                          {internet::optionAnswerDeadline, 3},
                                                          {internet::optionExchangeDeadline, 5}};
    EXPECT_EQ(fake.connectionNumbers, expected);
    const std::string text = fake.callText();
    // The exchange deadline, the last wait set, comes before openRequest in the call text.
    EXPECT_LT(text.find("setOption " + std::to_string(internet::optionExchangeDeadline) + " connection"),
              text.find("openRequest"));
}

TEST(DownloadBytes, ABodyGrowingPastTheLimitGivesTheEmptyBlock) {
    FakeInternet fake;
    // A declared length above the limit does not refuse up front; reading goes on until the body
    // passes largestBody.
    fake.contentLength.emplace("100000000");
    fake.chunks = {ByteBlock(102400, 0x5A)};
    fake.endlessChunks = true;
    InternetRoot root(fake);
    EXPECT_TRUE(downloadBytes(address, root).empty());
    EXPECT_EQ(fake.openHandles(), 1u);
    // 67108864 / 102400 is 655, whose reads total 67072000 bytes; the 656th read brings 67174400,
    // past the limit, and ends the download.
    EXPECT_EQ(fake.readSizes.size(), largestBody / 102400 + 1);
}

// A body of exactly 64 MiB comes through whole and one byte more gives the empty block,
// whether the length is declared (reads of 102400) or not (reads of 10240). The chunks
// are 10240 bytes, the last one shorter, each filled with its number.
TEST(DownloadBytes, SixtyFourMebibytesAreTakenAndOneByteMoreIsNot) {
    constexpr std::size_t chunkSize = 10240;
    ASSERT_EQ(largestBody, std::size_t{64} * 1024 * 1024);
    for (const bool declared : {true, false}) {
        for (const std::size_t size : {largestBody, largestBody + 1}) {
            const std::string what = (declared ? "declared, " : "undeclared, ") + std::to_string(size);
            FakeInternet fake;
            if (declared)
                fake.contentLength = std::to_string(largestBody);
            // 64 MiB makes 6554 chunks, the last of 6144 bytes; one byte more makes that last
            // chunk 6145 bytes. The fill value wraps every 256 chunks.
            for (std::size_t at = 0; at < size; at += chunkSize)
                fake.chunks.emplace_back(std::min(chunkSize, size - at), static_cast<std::uint8_t>(at / chunkSize));
            InternetRoot root(fake);
            const ByteBlock body = downloadBytes(address, root);
            EXPECT_EQ(fake.openHandles(), 1u) << what;
            // A declared 64 MiB is far above 102400 and so reads at the cap; with no length the
            // reads are 10240.
            EXPECT_EQ(fake.readSizes.front(), declared ? 102400u : 10240u) << what;
            if (size > largestBody) {
                EXPECT_TRUE(body.empty()) << what;
                continue;
            }
            ASSERT_EQ(body.size(), size) << what;
            EXPECT_EQ(fake.readSizes.size(), fake.chunks.size() + 1) << what; // the last read gives 0 bytes
            for (std::size_t at = 0; at < size; at += chunkSize)
                ASSERT_EQ(body[at], static_cast<std::uint8_t>(at / chunkSize)) << what << " at " << at;
            EXPECT_EQ(body.back(), static_cast<std::uint8_t>((size - 1) / chunkSize)) << what;
        }
    }
}

}  // namespace
