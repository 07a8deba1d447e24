// Reading the registered browser's desktop entry into the command line the fallback takes.
#include "desk/qt/DesktopEntry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
using shell::desktopEntryExec;
using shell::splitCommandLine;
using shell::withPlaceholder;
using Words = std::vector<std::string>;

// Only Exec in the [Desktop Entry] group counts. The Exec of an earlier action group, the
// localised Exec[de] and ExecStart are all passed over. Spaces around '=' and the trailing
// carriage return go, the \s escape becomes a space, and the first Exec wins over a later one.
TEST(DesktopEntryExec, TakesTheExecKeyOfTheDesktopEntryGroup) {
    const char* entry = "# comment\n"
                        "[Desktop Action new-window]\n"
                        "Exec=/usr/bin/browser --new-window %u\n"
                        "[Desktop Entry]\n"
                        "Name=Browser\n"
                        "Exec[de]=/usr/bin/browser-de %u\n"
                        "ExecStart=nothing\n"
                        "Exec = /usr/bin/browser\\s1 %u\r\n"
                        "Exec=/usr/bin/second %u\n";
    EXPECT_EQ(desktopEntryExec(entry), std::optional<std::string>("/usr/bin/browser 1 %u"));
}

// Empty text, an Exec only in another group, and TryExec on its own all give nothing.
TEST(DesktopEntryExec, NothingWithoutTheKeyInTheGroup) {
    EXPECT_FALSE(desktopEntryExec(""));
    EXPECT_FALSE(desktopEntryExec("[Desktop Action x]\nExec=/usr/bin/browser %u\n"));
    EXPECT_FALSE(desktopEntryExec("[Desktop Entry]\nName=Browser\nTryExec=/usr/bin/browser\n"));
}

TEST(WithPlaceholder, TheFirstFileOrAddressCodeBecomesPercentOne) {
    EXPECT_EQ(withPlaceholder("firefox-esr %u"), "firefox-esr %1");
    EXPECT_EQ(withPlaceholder("/usr/bin/browser --new %U --x"), "/usr/bin/browser --new %1 --x");
    EXPECT_EQ(withPlaceholder("viewer %f"), "viewer %1");
    EXPECT_EQ(withPlaceholder("viewer %F"), "viewer %1");
    // Only the first field code becomes %1; a later %U is removed but its space stays.
    EXPECT_EQ(withPlaceholder("browser %u %U"), "browser %1 ");
    // Icon, name and location codes go; %% is a percent sign.
    EXPECT_EQ(withPlaceholder("browser %i %c %k --rate=50%% %u"), "browser    --rate=50% %1");
    EXPECT_EQ(withPlaceholder("browser"), "browser");
}

// Runs of spaces and tabs separate words, and double quotes group them, with a backslash escaping
// a quote or a backslash inside. An empty quoted pair is an empty word, and an unclosed quote
// gives nothing.
TEST(SplitCommandLine, WordsAndQuotes) {
    EXPECT_EQ(splitCommandLine("/usr/bin/browser  https://orvinta.example/"),
              Words({"/usr/bin/browser", "https://orvinta.example/"}));
    EXPECT_EQ(splitCommandLine(R"("/opt/web browser/run" --title "a \"b\" \\c" x)"),
              Words({"/opt/web browser/run", "--title", R"(a "b" \c)", "x"}));
    EXPECT_EQ(splitCommandLine("\t a\tb  "), Words({"a", "b"}));
    EXPECT_EQ(splitCommandLine(R"(run "")"), Words({"run", ""}));
    EXPECT_EQ(splitCommandLine(""), Words{});
    EXPECT_FALSE(splitCommandLine(R"(run "open)"));
}

// XDG_DATA_HOME comes first, then each XDG_DATA_DIRS entry with a trailing slash dropped. Without
// them, $HOME/.local/share is used, then /usr/local/share and /usr/share. The test changes the
// process environment, including HOME, for any test that runs after it.
TEST(DesktopEntryPlaces, DataHomeFirstThenTheDataFolders) {
    setenv("XDG_DATA_HOME", "/home/u/data", 1);
    setenv("XDG_DATA_DIRS", "/opt/share/:/usr/share", 1);
    EXPECT_EQ(shell::desktopEntryPlaces("b.desktop"),
              Words({"/home/u/data/applications/b.desktop", "/opt/share/applications/b.desktop",
                     "/usr/share/applications/b.desktop"}));
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(
        shell::desktopEntryPlaces("b.desktop"),
        Words({"/home/u/.local/share/applications/b.desktop",
               "/usr/local/share/applications/b.desktop", "/usr/share/applications/b.desktop"}));
}
} // namespace
