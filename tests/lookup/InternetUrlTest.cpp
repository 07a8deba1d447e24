// The address calls of the real internet layer.
#include "platform/InternetCurl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace internet;

std::string canonical(const std::string& url, std::uint32_t size = 2084) {
    CurlInternet layer;
    std::string buffer(size, '\0');
    std::uint32_t length = size;
    if (layer.canonicalizeUrl(url.c_str(), buffer.data(), length, canonicalizeNoEncode) != errorNone)
        return "(failed)";
    return buffer.substr(0, length);
}

TEST(CurlInternetUrl, CanonicalFormEscapesNothing) {
    EXPECT_EQ(canonical("HTTP://h.example/a/../b c?x=%41&y=\xC4\xE3#f"),
              "http://h.example/b c?x=%41&y=\xC4\xE3#f");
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
    ASSERT_EQ(layer.crackUrl("https://me:se:cret@[::1]:8443/p?q=1#f", 0, 0, parts), errorNone);
    EXPECT_EQ(parts.scheme, Scheme::Https);
    EXPECT_EQ(parts.port, 8443);
    EXPECT_STREQ(host, "::1");
    EXPECT_STREQ(user, "me");
    EXPECT_STREQ(password, "se:cret");
    EXPECT_STREQ(path, "/p?q=1#f");

    ASSERT_EQ(layer.crackUrl("http://h/", 0, 0, parts), errorNone);
    EXPECT_EQ(parts.port, 80);
    EXPECT_STREQ(user, "");
    ASSERT_EQ(layer.crackUrl("ftp://h/", 0, 0, parts), errorNone);
    EXPECT_EQ(parts.scheme, Scheme::Other);
}

}  // namespace
