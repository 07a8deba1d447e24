// openLink over a recording shell: the shell's open first, then the registered browser's
// command line with the address, built in its fixed buffer.
#include "ui/OpenLink.h"
#include "RecordingShell.h"

#include <gtest/gtest.h>

namespace {
// The address the shell is asked to open first; each fallback row below checks it was still tried,
// once, before the registry was read.
const std::string page = makerPageAddress;

// The recording shell opens by default, so openLink succeeds on the shell's open alone: one
// address, the show command passed straight through, no registry read and no command line started.
TEST(OpenLink, TheShellOpensTheAddress) {
    RecordingShell shell;
    EXPECT_TRUE(openLink(makerPageLink(), shell, shell::showNormal));
    EXPECT_EQ(shell.opened, std::vector<std::string>{"https://orvinta.example/"});
    EXPECT_EQ(shell.showCommands, std::vector<int>{shell::showNormal});
    EXPECT_EQ(shell.registryReads, 0);
    EXPECT_TRUE(shell.started.empty());
}

// Each link lacks the address its kind needs: a web page with no web address, an e-mail link with
// no mail address. openLink then fails before calling the shell at all, even though the other
// field is filled.
TEST(OpenLink, NoAddressStartsNothing) {
    for (const LinkSettings& link :
         {LinkSettings{LinkKind::WebPage, "someone@example.org", ""},
          LinkSettings{LinkKind::EMail, "", "https://orvinta.example/"}}) {
        RecordingShell shell;
        EXPECT_FALSE(openLink(link, shell, shell::showNormal));
        EXPECT_TRUE(shell.opened.empty());
        EXPECT_EQ(shell.registryReads, 0);
    }
}

// An e-mail link opens "mailto:" plus the mail address; the web address in the same settings is
// ignored.
TEST(OpenLink, AnEMailLinkOpensAMailtoAddress) {
    RecordingShell shell;
    EXPECT_TRUE(openLink({LinkKind::EMail, "someone@example.org", "https://orvinta.example/"},
                         shell, shell::showNormal));
    EXPECT_EQ(shell.opened, std::vector<std::string>{"mailto:someone@example.org"});
}

// One row: name labels the case through PrintTo, registered is what the shell reports as the
// browser's command, commandLine is the exact line openLink must start.
struct Fallback {
    const char* name;
    const char* registered;
    const char* commandLine;
};
void PrintTo(const Fallback& fallback, std::ostream* out) {
    *out << fallback.name;
}

class RegisteredBrowser : public testing::TestWithParam<Fallback> {};

// With the open failing, openLink reads the registry once and starts one command line, and its
// result is the start's result, checked for both answers. The open and the start each pass
// showNormal, hence two show commands.
TEST_P(RegisteredBrowser, StartsTheCutCommandWithTheAddress) {
    for (bool starts : {true, false}) {
        RecordingShell shell;
        shell.opens = false;
        shell.registered = GetParam().registered;
        shell.starts = starts;
        EXPECT_EQ(openLink(makerPageLink(), shell, shell::showNormal), starts);
        EXPECT_EQ(shell.opened, std::vector<std::string>{page});
        EXPECT_EQ(shell.registryReads, 1);
        EXPECT_EQ(shell.started, std::vector<std::string>{GetParam().commandLine});
        EXPECT_EQ(shell.showCommands, (std::vector<int>{shell::showNormal, shell::showNormal}));
    }
}

// The command is cut at the placeholder, then one space and the address are added. A quoted "%1"
// is looked for first and cut at its opening quote; failing that, a bare %1 is cut at the %; with
// neither, the whole command is kept.
INSTANTIATE_TEST_SUITE_P(
    Commands, RegisteredBrowser,
    testing::Values(
        // The path, two spaces (the one before the placeholder and the added one), the address.
        Fallback{"quoted placeholder", R"(C:\Program Files\Browser\browser.exe "%1")",
                 R"(C:\Program Files\Browser\browser.exe  https://orvinta.example/)"},
        Fallback{"no placeholder", "/usr/bin/browser --new-window",
                 "/usr/bin/browser --new-window https://orvinta.example/"},
        Fallback{"bare placeholder, cut at the %", "/usr/bin/browser %1 --private",
                 "/usr/bin/browser  https://orvinta.example/"},
        Fallback{"the quoted placeholder wins over an earlier bare one",
                 R"(browser -a %1 -b "%1" -c)", "browser -a %1 -b  https://orvinta.example/"},
        Fallback{"a quote on one side only is a bare placeholder", R"(browser "%1)",
                 R"(browser " https://orvinta.example/)"},
        Fallback{"quoted program path", R"("/opt/web browser/run" "%1")",
                 R"("/opt/web browser/run"  https://orvinta.example/)"}));

// registered is left empty, so the one registry read finds no browser and nothing is started.
TEST(OpenLink, NoRegisteredBrowserFails) {
    RecordingShell shell;
    shell.opens = false;
    EXPECT_FALSE(openLink(makerPageLink(), shell, shell::showNormal));
    EXPECT_EQ(shell.registryReads, 1);
    EXPECT_TRUE(shell.started.empty());
}

// The read allows 259 bytes of command: 259 still starts a browser, while 260 and more fail with
// nothing started.
TEST(OpenLink, ARegisteredCommandLongerThanItsBufferCannotBeRead) {
    for (const std::size_t length : {std::size_t{259}, std::size_t{260}, std::size_t{5000}}) {
        RecordingShell shell;
        shell.opens = false;
        shell.registered = std::string(length, 'b');
        EXPECT_EQ(openLink(makerPageLink(), shell, shell::showNormal), length < 260) << length;
        EXPECT_EQ(shell.started.size(), length < 260 ? 1u : 0u) << length;
    }
}

TEST(OpenLink, AnAddressTooLongForTheCommandLineIsRefused) {
    // "browser " and the space added: 9 bytes; the buffer holds 519 and the end byte.
    for (const std::size_t addressLength :
         {std::size_t{510}, std::size_t{511}, std::size_t{520}, std::size_t{100000}}) {
        RecordingShell shell;
        shell.opens = false;
        shell.registered = "browser %1";
        const LinkSettings link{LinkKind::WebPage, "", std::string(addressLength, 'a')};
        // Example with the "browser %1" command: 510 address bytes give 8 + 1 + 510 + 1 = 520,
        // which fits; 511 give 521 and openLink refuses.
        const bool fits = 8 + 1 + addressLength + 1 <= commandLineBufferBytes;
        EXPECT_EQ(openLink(link, shell, shell::showNormal), fits) << addressLength;
        ASSERT_EQ(shell.started.size(), fits ? 1u : 0u) << addressLength;
        if (fits) {
            // Two spaces: the one left before the cut placeholder and the one added before the
            // address.
            EXPECT_EQ(shell.started.front(), "browser  " + link.webAddress);
        }
    }
}

TEST(FallbackCommandLine, FillsTheBufferExactly) {
    // 259 bytes of command and space, address and end byte make 520.
    const std::string command(250, 'c');
    // 250 command bytes, one space and 268 address bytes make a 519-character line, which with its
    // end byte fills the 520-byte buffer exactly; one more address byte leaves nothing. In the
    // next check the command is cut to "b " before measuring, so 2 + 1 + 500 + 1 fits.
    EXPECT_EQ(fallbackCommandLine(command, std::string(268, 'a'))->size(), 519u);
    EXPECT_FALSE(fallbackCommandLine(command, std::string(269, 'a')));
    // The cut comes before the size check: what is cut off takes no room.
    EXPECT_TRUE(fallbackCommandLine("b \"%1\"" + std::string(250, 'x'), std::string(500, 'a')));
}
} // namespace
