#pragma once
// One test authority for a whole test program, made once in a scratch folder (making
// its three RSA keys takes a moment) and removed at exit.
#include "TempFolder.h"
#include "standin/TestAuthority.h"

#include <gtest/gtest.h>

namespace standin::testing {

// The folder makeTestAuthority() wrote; the machine's bundle is left out of its
// bundle.pem (the tests trust ca.pem alone).
inline const std::filesystem::path& testAuthorityFolder() {
    static const TempFolder folder;
    static const bool made = [] {
        std::string error;
        const bool ok = makeTestAuthority(folder.path, folder.path / "no-system-bundle", error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }();
    static_cast<void>(made);
    return folder.path;
}

}  // namespace standin::testing
