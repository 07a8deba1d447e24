// The test authority's folder: every file, and a bundle that is the machine's with
// the authority after it. (What each certificate is good for is seen through TLS in
// TunnelTest.)
#include "RawClient.h"
#include "TempFolder.h"
#include "standin/TestAuthority.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace standin::testing {
namespace {

// Opened in binary mode so file contents compare exactly, byte for byte.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TestAuthority, WritesEveryFileAndABundleOfTheMachinesAuthoritiesAndItsOwn) {
    struct BundleCase {
        const char* name;
        std::optional<std::string> system;  // nullopt: no machine bundle
        std::string bundleStart;
    };
    // A machine bundle without a final line end gets one before the authority is appended, and
    // with no machine bundle, bundle.pem is the authority alone.
    const std::vector<BundleCase> cases = {
        {"machine bundle ending its line", "-----MACHINE-----\n", "-----MACHINE-----\n"},
        {"machine bundle without a last line end", "-----MACHINE-----", "-----MACHINE-----\n"},
        {"no machine bundle", std::nullopt, ""},
    };
    for (const BundleCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder scratch;
        if (c.system) scratch.write("system.crt", bytesOf(*c.system));
        // A nested folder that does not exist yet, so makeTestAuthority must create its parents.
        const std::filesystem::path folder = scratch.path / "made" / "ca";
        std::string error;
        ASSERT_TRUE(makeTestAuthority(folder, scratch.path / "system.crt", error)) << error;
        for (const char* name : {"ca.pem", "server-key.pem", "q1.qlogo.cn.pem", "p.qlogo.cn.pem", "wrong-name.pem",
                                 "expired.pem", "unknown-issuer.pem", "unknown-ca.pem"}) {
            EXPECT_TRUE(fileText(folder / name).starts_with("-----BEGIN ")) << name;
        }
        const std::string authority = fileText(folder / "ca.pem");
        EXPECT_EQ(fileText(folder / "bundle.pem"), c.bundleStart + authority);
        // The unknown authority must be a different certificate from the trusted one.
        EXPECT_NE(authority, fileText(folder / "unknown-ca.pem"));
    }
}

TEST(TestAuthority, SaysWhyWhenTheFolderCannotBeMade) {
    TempFolder scratch;
    // A regular file stands where a folder is needed, so making the authority's folder beneath it
    // must fail with a "cannot make" message.
    scratch.write("file", bytesOf("x"));
    std::string error;
    EXPECT_FALSE(makeTestAuthority(scratch.path / "file" / "ca", "/nonexistent", error));
    EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

}  // namespace
}  // namespace standin::testing
