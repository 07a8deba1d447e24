// The address calls of the real internet layer.
#include "desk/qt/CurlLibrary.h"
#include "desk/qt/CurlInternet.h"
#include "http/InternetRedirect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace internet;

// Each call builds a fresh layer. A failure is returned as the marker "(failed)", and a success as
// the buffer cut to the length the call reports.
std::string canonical(const std::string& url, std::uint32_t size = 2084) {
    CurlInternet layer;
    std::string buffer(size, '\0');
    std::uint32_t length = size;
    if (layer.canonicalizeUrl(url.c_str(), buffer.data(), length, canonicalizeNoEncode) != errorNone)
        return "(failed)";
    return buffer.substr(0, length);
}

TEST(CurlInternetUrl, CanonicalFormEscapesNothing) {
    // The scheme is lowercased and a/../b becomes b. The space, %41, the high bytes and the
    // fragment all pass through unchanged.
    EXPECT_EQ(canonical("HTTP://h.example/a/../b c?x=%41&y=\xC4\xE3#f"),
              "http://h.example/b c?x=%41&y=\xC4\xE3#f");
    // A bare host gains a trailing slash.
    EXPECT_EQ(canonical("http://h.example"), "http://h.example/");
    EXPECT_EQ(canonical("no scheme at all"), "(failed)");
}

TEST(CurlInternetUrl, ASmallBufferIsToldTheSizeNeeded) {
    CurlInternet layer;
    char buffer[8];
    std::uint32_t length = sizeof buffer;
    EXPECT_EQ(layer.canonicalizeUrl("http://h.example/", buffer, length, canonicalizeNoEncode),
              errorInsufficientBuffer);
    EXPECT_EQ(length, 18u);  // with the closing NUL
}

TEST(CurlInternetUrl, CrackGivesEachPartWithThePathKeepingQueryAndFragment) {
    CurlInternet layer;
    char host[256], user[128], password[128], path[2048];
    UrlComponents parts;
    parts.hostName = {host, sizeof host, 0};
    parts.userName = {user, sizeof user, 0};
    parts.password = {password, sizeof password, 0};
    parts.urlPath = {path, sizeof path, 0};
    // The user name ends at the first colon, so the password keeps its own colon. The brackets
    // around the IPv6 host are removed.
    ASSERT_EQ(layer.crackUrl("https://me:se:cret@[::1]:8443/p?q=1#f", 0, 0, parts), errorNone);
    EXPECT_EQ(parts.scheme, Scheme::Https);
    EXPECT_EQ(parts.port, 8443);
    EXPECT_STREQ(host, "::1");
    EXPECT_STREQ(user, "me");
    EXPECT_STREQ(password, "se:cret");
    EXPECT_STREQ(path, "/p?q=1#f");

    // The same parts are reused. The default port 80 fills in, and the user field is emptied
    // rather than keeping "me".
    ASSERT_EQ(layer.crackUrl("http://h/", 0, 0, parts), errorNone);
    EXPECT_EQ(parts.port, 80);
    EXPECT_STREQ(user, "");
    ASSERT_EQ(layer.crackUrl("ftp://h/", 0, 0, parts), errorNone);
    EXPECT_EQ(parts.scheme, Scheme::Other);
}

// Where a redirect leads, and which it refuses, without a server.
TEST(CurlInternetRedirect, TargetsKeepTheSchemeAndTellWhetherTheOriginStays) {
    // The redirect checks run only once the curl library has loaded.
    ASSERT_NE(loadCurl(), nullptr);
    struct Case {
        const char* name;
        std::string current;
        std::string location;
        std::optional<std::string> url;  // nothing: refused
        bool sameOrigin = false;
    };
    // An accepted target always names its port, filling in 80 or 443. A host in capitals still
    // counts as the same origin. The fragment and any login are dropped. Targets are refused when
    // they change between plain and secure schemes, use another scheme, are blank, give a port
    // above 65535, or exceed the length limit.
    const std::string from = "http://h.example:8080/cgi/a?x=1";
    const Case cases[] = {
        {"absolute path", from, "/b?y=2", "http://h.example:8080/b?y=2", true},
        {"other host, default port", from, "http://o.example/c", "http://o.example:80/c", false},
        {"same host, other port", from, "http://h.example:8081/c", "http://h.example:8081/c", false},
        {"host named in capitals", from, "http://H.EXAMPLE:8080/c", "http://H.EXAMPLE:8080/c", true},
        {"fragment dropped", from, "/b#part", "http://h.example:8080/b", true},
        {"login in the location dropped", from, "http://u:p@h.example:8080/c",
         "http://h.example:8080/c", true},
        {"secure to secure", "https://h.example/a", "https://o.example/b", "https://o.example:443/b",
         false},
        {"plain to secure", from, "https://h.example/b", std::nullopt},
        {"secure to plain", "https://h.example/a", "http://h.example/b", std::nullopt},
        {"file", from, "file:///etc/passwd", std::nullopt},
        {"empty", from, "  ", std::nullopt},
        {"port out of range", from, "http://h.example:70000/", std::nullopt},
        {"longer than an address may be", from, "/" + std::string(2100, 'a'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = redirectTarget(c.current, c.location);
        ASSERT_EQ(target.has_value(), c.url.has_value());
        if (!target)
            continue;
        EXPECT_EQ(target->url, *c.url);
        EXPECT_EQ(target->sameOrigin, c.sameOrigin);
    }
}

TEST(CurlInternetRedirect, OnlyTheFiveRedirectStatusesAreFollowed) {
    // Every status from 100 to 599 is checked, so a sixth status being followed would fail too.
    for (long status = 100; status < 600; ++status) {
        const bool followed =
            status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        EXPECT_EQ(isRedirectStatus(status), followed) << status;
    }
}

// The hops of one request: the login goes until the first hop to another host or port
// and not after it, even back home; the sixth hop and a refused target end the chain
// where it stood.
TEST(CurlInternetRedirect, ChainDropsTheLoginForGoodAndStopsAfterFiveHops) {
    ASSERT_NE(loadCurl(), nullptr);
    // Trace of the hops: /b is hop 1 and keeps the login. The ftp location is refused but leaves
    // the chain where it was. o.example is hop 2 and drops the login, and returning home at hop 3
    // does not bring it back. /e and /f are hops 4 and 5. /g would be the sixth hop and is
    // refused, so the address stays at /f.
    RedirectChain chain("http://h.example:8080/a");
    struct Step {
        const char* location;
        std::optional<std::string> address;  // nothing: the chain ends
        bool keepsLogin;
    };
    const Step steps[] = {
        {"/b", "http://h.example:8080/b", true},
        {"ftp://h.example/c", std::nullopt, true},
        {"http://o.example:8080/c", "http://o.example:8080/c", false},
        {"http://h.example:8080/d", "http://h.example:8080/d", false},
        {"/e", "http://h.example:8080/e", false},
        {"/f", "http://h.example:8080/f", false},
        {"/g", std::nullopt, false},
    };
    int hops = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.location);
        const auto next = chain.follow(step.location);
        EXPECT_EQ(next, step.address);
        hops += next ? 1 : 0;
        EXPECT_EQ(chain.hops(), hops);
        EXPECT_EQ(chain.keepsLogin(), step.keepsLogin);
    }
    EXPECT_EQ(hops, maxRedirects);
    EXPECT_EQ(chain.address(), "http://h.example:8080/f");
}

}  // namespace
