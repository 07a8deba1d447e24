// The real shell layer with stand-in programs: programs started detached (not our
// children, never waited for), the registered browser found through xdg-mime and its
// desktop entry, and openLink's fallback starting it with the address.
#include "desk/qt/ProcessStart.h"
#include "desk/qt/XdgShell.h"
#include "ui/OpenLink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

// Owns a fresh temporary directory made by mkdtemp and removes it with everything inside when
// destroyed; copying is deleted so one object alone removes it.
class Scratch {
public:
    Scratch() {
        // mkdtemp fills in the XXXXXX in place, so the string's own buffer is passed and
        // afterwards holds the created directory's name.
        std::string pattern = (fs::temp_directory_path() / "tavimor-shell-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
        fs::create_directories(path / "bin");
    }
    ~Scratch() {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(path, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Creates missing parent folders, writes the text and, if asked, makes the file readable,
    // writable and executable by its owner only; returns the full path.
    std::string write(const std::string& name, const std::string& text, bool executable) const {
        const fs::path file = path / name;
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its permissions change or any program runs it.
        std::ofstream(file) << text;
        if (executable)
            fs::permissions(file, fs::perms::owner_all);
        return file.string();
    }
    // A program that writes its parent's id and its arguments to the record, as one line.
    std::string recorder(const std::string& name) const {
        // The script writes to record.part and then moves it onto record; within one folder that
        // is a rename, so a reader sees either no record or the whole line, never half of it.
        return write("bin/" + name,
                     "#!/bin/sh\necho \"$PPID $*\" >\"" + record() + ".part\" && /bin/mv \"" +
                         record() + ".part\" \"" + record() + "\"\n",
                     true);
    }
    std::string record() const { return (path / "record").string(); }

    fs::path path;
};

// Waits for the started program's record; the limit is only reached by a hang.
std::string waitForRecord(const std::string& file) {
    // Polls every 5 ms for up to 60 seconds.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < giveUp) {
        std::ifstream in(file);
        std::string line;
        if (in && std::getline(in, line))
            return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A text no test expects, so the following check fails instead of the test hanging.
    return "(no record)";
}

// waitpid with -1 and WNOHANG fails with ECHILD only when the process has no children at all; a
// running child would give 0 and an ended, unreaped one its id.
bool hasNoChildren() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    // Each call saves the value before it, or its absence, so setting one name twice saves both
    // states.
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    ~Environment() {
        // Restored newest first, so a name set twice ends with the value it had before the first
        // set.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// The script records $PPID; a parent other than this process, together with no child left to reap,
// shows the program was not started as our child.
TEST(StartDetached, TheProgramRunsWithItsArgumentsAndIsNoChildOfOurs) {
    Scratch scratch;
    const std::string program = scratch.recorder("program");
    ASSERT_TRUE(shell::startDetached({program, "one", "two words"}));
    const std::string record = waitForRecord(scratch.record());
    std::istringstream fields(record);
    pid_t parent = 0;
    fields >> parent;
    EXPECT_NE(parent, ::getpid()) << record;
    // The record is "<parent id> <arguments>"; what follows the first space is the arguments
    // joined by single spaces, so "two words" reads the same as two separate arguments.
    EXPECT_EQ(record.substr(record.find(' ') + 1), "one two words");
    EXPECT_TRUE(hasNoChildren());
}

// The script exec's sleep, so the id it records is the sleep still running; startDetached has
// already returned and nothing is left to reap, and kill then ends it so it does not outlive the
// test.
TEST(StartDetached, DoesNotWaitForTheProgram) {
    Scratch scratch;
    // Records its own id, then runs until it is ended.
    const std::string program = scratch.write(
        "bin/long",
        "#!/bin/sh\necho $$ >\"" + scratch.record() + ".part\"\n/bin/mv \"" + scratch.record() +
            ".part\" \"" + scratch.record() + "\"\nexec /bin/sleep 600\n",
        true);
    ASSERT_TRUE(shell::startDetached({program}));
    const pid_t running = std::stoi(waitForRecord(scratch.record()));
    EXPECT_TRUE(hasNoChildren());
    EXPECT_EQ(::kill(running, SIGTERM), 0);
}

TEST(StartDetached, FailsWhenTheProgramCannotRun) {
    Scratch scratch;
    Environment environment;
    // Only the scratch bin is on PATH, so the bare names below are looked up there.
    environment.set("PATH", (scratch.path / "bin").string());
    const std::string notExecutable = scratch.write("bin/plain", "#!/bin/sh\nexit 0\n", false);
    // Executable, but no format the system can run.
    const std::string noFormat = scratch.write("bin/noformat", "\x01\x02garbage\n", true);
    // Failing cases: no arguments, a name not found, a file without execute permission by path and
    // by name, and an executable file of no runnable format by path and by name.
    EXPECT_FALSE(shell::startDetached({}));
    EXPECT_FALSE(shell::startDetached({"no-such-program-here"}));
    EXPECT_FALSE(shell::startDetached({notExecutable}));
    EXPECT_FALSE(shell::startDetached({"plain"}));
    EXPECT_FALSE(shell::startDetached({noFormat}));
    EXPECT_FALSE(shell::startDetached({"noformat"}));
    EXPECT_TRUE(hasNoChildren());
}

TEST(StartDetached, FindsTheProgramOnThePath) {
    Scratch scratch;
    Environment environment;
    // The first PATH entry does not exist; the lookup goes on to the next one and finds the
    // program.
    environment.set("PATH", "/nonexistent:" + (scratch.path / "bin").string());
    scratch.recorder("program");
    ASSERT_TRUE(shell::startDetached({"program", "x"}));
    const std::string record = waitForRecord(scratch.record());
    EXPECT_EQ(record.substr(record.find(' ') + 1), "x");
}

TEST(RunForOutput, GivesWhatTheProgramWroteWhenItSucceeds) {
    Scratch scratch;
    const std::string says = scratch.write("bin/says", "#!/bin/sh\necho out; echo err >&2\n", true);
    const std::string fails = scratch.write("bin/fails", "#!/bin/sh\necho out\nexit 3\n", true);
    const std::string chatty =
        scratch.write("bin/chatty", "#!/bin/sh\n/usr/bin/seq 1 100000\n", true);
    // Only standard output comes back, without "err" from standard error, and only when the
    // program exits with 0; "fails" writes output yet exits 3 and gives none.
    EXPECT_EQ(shell::runForOutput({says}, 100), std::optional<std::string>("out\n"));
    EXPECT_FALSE(shell::runForOutput({fails}, 100));
    // More than it keeps: the rest is read and dropped, the program still ends.
    EXPECT_EQ(shell::runForOutput({chatty}, 4), std::optional<std::string>("1\n2\n"));
    EXPECT_FALSE(shell::runForOutput({"no-such-program-here"}, 100));
    EXPECT_TRUE(hasNoChildren());
}

// A system with no xdg-open, whose default for text/html is the stand-in browser.
class RegisteredBrowser : public testing::Test {
protected:
    // PATH is only the scratch bin, so there is no xdg-open unless a test writes one; "data" is
    // the user's data folder and "system" the system folder.
    void SetUp() override {
        environment.set("PATH", (scratch.path / "bin").string());
        environment.set("XDG_DATA_HOME", (scratch.path / "data").string());
        environment.set("XDG_DATA_DIRS", (scratch.path / "system").string());
        browser = scratch.recorder("browser");
    }
    // The xdg-mime script answers the id only to the exact query for text/html's default; writing
    // it again replaces it, so the latest id answers.
    void registerEntry(const std::string& id, const std::string& folder, const std::string& exec) {
        scratch.write("bin/xdg-mime",
                      "#!/bin/sh\n[ \"$*\" = \"query default text/html\" ] && echo " + id + "\n",
                      true);
        scratch.write(folder + "/applications/" + id,
                      "[Desktop Entry]\nType=Application\nName=Browser\nExec=" + exec + "\n",
                      false);
    }

    Scratch scratch;
    Environment environment;
    std::string browser;
    shell::XdgShell xdg;
};

TEST_F(RegisteredBrowser, ItsCommandComesFromTheDesktopEntryWithThePlaceholder) {
    registerEntry("web-browser.desktop", "system", browser + " --new-window %u");
    // The entry's %u and %U field codes both come back as %1.
    EXPECT_EQ(xdg.registeredBrowserCommand(), browser + " --new-window %1");
    // The user's own entry of that name comes first.
    registerEntry("web-browser.desktop", "data", browser + " --private %U");
    EXPECT_EQ(xdg.registeredBrowserCommand(), browser + " --private %1");
}

// No command when xdg-mime is missing from PATH, when the id it names has no entry in either
// folder, and when the id is a path leading out of the applications folders.
TEST_F(RegisteredBrowser, NoneWithoutAnEntryOrXdgMime) {
    EXPECT_FALSE(xdg.registeredBrowserCommand()); // no xdg-mime
    scratch.write("bin/xdg-mime", "#!/bin/sh\necho missing.desktop\n", true);
    EXPECT_FALSE(xdg.registeredBrowserCommand());
    scratch.write("bin/xdg-mime", "#!/bin/sh\necho ../../etc/passwd\n", true);
    EXPECT_FALSE(xdg.registeredBrowserCommand());
}

TEST_F(RegisteredBrowser, OpenLinkStartsItWithTheAddressWhenThereIsNoXdgOpen) {
    registerEntry("web-browser.desktop", "system", browser + " --new-window %u");
    // Without xdg-open the open fails and the registered command "... --new-window %1" is cut at
    // the %, given a space and the address; the script's $* shows one space because the shell
    // splits on any run of spaces.
    EXPECT_TRUE(openLink(makerPageLink(), xdg, shell::showNormal));
    const std::string record = waitForRecord(scratch.record());
    EXPECT_EQ(record.substr(record.find(' ') + 1), "--new-window https://orvinta.example/");
    EXPECT_TRUE(hasNoChildren());
}

TEST_F(RegisteredBrowser, XdgOpenComesFirst) {
    registerEntry("web-browser.desktop", "system", browser + " %u");
    // This script writes to the same record as the browser, so the record's text tells which of
    // the two ran.
    scratch.write("bin/xdg-open",
                  "#!/bin/sh\necho \"xdg-open $*\" >\"" + scratch.record() +
                      ".part\" && /bin/mv \"" + scratch.record() + ".part\" \"" + scratch.record() +
                      "\"\n",
                  true);
    EXPECT_TRUE(openLink(makerPageLink(), xdg, shell::showNormal));
    EXPECT_EQ(waitForRecord(scratch.record()), "xdg-open https://orvinta.example/");
}
} // namespace
