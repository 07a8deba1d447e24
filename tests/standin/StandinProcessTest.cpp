// The tavimor-standin executable as the run script and the end-to-end tests use it:
// it announces its port, serves the folder and its tunnels, logs requests, and
// exits 0 on SIGTERM or SIGINT; it also makes the test authority.
#include "RawClient.h"
#include "TempFolder.h"
#include "TlsClient.h"
#include "standin/StandinServer.h"
#include "standin/TestAuthority.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn so the child runs with the test's own environment.
extern char** environ;

namespace standin::testing {
namespace {

using namespace std::chrono_literals;

// Only a process that hangs takes this long to start or to refuse its arguments, even
// a sanitizer build on a busy machine.
constexpr auto hangLimit = 30s;
// A stop must not wait for the server's 10 s idle limit on a silent connection; an
// honest one takes milliseconds.
constexpr auto stopLimit = 8s;

// One run of the executable with its stdout (and its stderr, when asked) on a pipe.
class StandinProcess {
public:
    // The child's stdout, and its stderr when asked, become the pipe's write end, and the child
    // closes the read end. The parent closes its copy of the write end after spawning, so reads
    // see end of file once the child exits; allOutput depends on this. If the pipe cannot be made,
    // both pid and out stay -1.
    explicit StandinProcess(std::vector<std::string> arguments, bool errorsToo = false) {
        std::array<int, 2> pipeFds{};
        if (::pipe(pipeFds.data()) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        if (errorsToo) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::string program = STANDIN_EXECUTABLE;
        std::vector<char*> argv{program.data()};
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // A failed spawn sets pid to -1, so the destructor and the waits leave it alone.
        if (posix_spawn(&pid, STANDIN_EXECUTABLE, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        out = pipeFds[0];
    }
    // A child not yet reaped is killed and then reaped, so no test leaves a running server behind.
    ~StandinProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out >= 0) ::close(out);
    }
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;

    // The first line written to stdout, without its line end (empty after hangLimit).
    std::string firstLine() {
        std::string line;
        char c = 0;
        pollfd watch{out, POLLIN, 0};
        // Reads one byte at a time, so nothing past the newline is taken from the pipe. Each byte
        // waits at most hangLimit, and the loop stops at a timeout, end of file or the newline.
        const int waitMs = static_cast<int>(std::chrono::milliseconds(hangLimit).count());
        while (::poll(&watch, 1, waitMs) == 1 && ::read(out, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // Everything written until the process closes its end (empty after hangLimit).
    std::string allOutput() {
        std::string text;
        std::array<char, 4096> buffer{};
        pollfd watch{out, POLLIN, 0};
        const int waitMs = static_cast<int>(std::chrono::milliseconds(hangLimit).count());
        ssize_t got = 0;
        // read gives 0 once every write end is closed, which ends the loop when the process exits.
        while (::poll(&watch, 1, waitMs) == 1 && (got = ::read(out, buffer.data(), buffer.size())) > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(got));
        }
        return text;
    }

    // Sends the signal and gives the exit code (-1 when it does not exit within stopLimit).
    int stopWith(int signal) {
        ::kill(pid, signal);
        return waitForExit(stopLimit);
    }

    // Checks every 10 ms without blocking. On exit it clears pid so the destructor does not signal
    // a reaped process. Death by a signal maps to 128 + signal number, so SIGKILL (9) gives 137
    // and cannot be confused with exit codes 0, 1 or 2.
    int waitForExit(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

private:
    pid_t pid = -1;
    int out = -1;
};

// Gives 0 when the line lacks the announcement, for example the empty line firstLine returns after
// hangLimit.
std::uint16_t portOf(const std::string& line) {
    const std::string prefix = "listening on 127.0.0.1:";
    if (!line.starts_with(prefix)) return 0;
    return static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size())));
}

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StandinProcess, ServesTheFolderLogsAndExitsCleanlyOnSigterm) {
    TempFolder folder;
    folder.write("10001.jpg", patternBytes(700));
    const std::filesystem::path log = folder.path / "requests.log";
    // Port 0 lets the process pick a free port, which the first stdout line then announces.
    StandinProcess process({"--port", "0", "--folder", folder.path.string(), "--log", log.string()});
    const std::string line = process.firstLine();
    const std::uint16_t port = portOf(line);
    ASSERT_NE(port, 0) << line;

    RawClient client(port);
    ASSERT_TRUE(client.send(getRequest("http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=1&uin=10001")));
    EXPECT_EQ(parseAnswer(client.readToEnd().bytes).body, patternBytes(700));

    // A stalled transfer left open must not keep it from stopping.
    RawClient idle(port);
    EXPECT_EQ(process.stopWith(SIGTERM), 0);
    // The log is read only after the exit, so everything the process wrote is in it.
    const std::string logged = fileText(log);
    EXPECT_NE(logged.find("GET http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=1&uin=10001 HTTP/1.0\n"),
              std::string::npos);
    EXPECT_NE(logged.find("Host: face1.qun.qq.com\n"), std::string::npos);
}

TEST(StandinProcess, MisbehavesWhenToldAndStopsOnSigintMidTransfer) {
    TempFolder folder;
    folder.write("default.bmp", patternBytes(700));
    StandinProcess process({"--folder", folder.path.string(), "--misbehave", "endless-body"});
    const std::uint16_t port = portOf(process.firstLine());
    ASSERT_NE(port, 0);
    RawClient client(port);
    ASSERT_TRUE(client.send(getRequest("/cgi/svr/face/getface?uin=1")));
    // The endless body is still flowing after 2 MiB, and SIGINT during that transfer must still
    // give exit code 0.
    EXPECT_EQ(client.readAtLeast(2 * 1024 * 1024).end, StreamEnd::StillOpen);
    EXPECT_EQ(process.stopWith(SIGINT), 0);
}

TEST(StandinProcess, RefusesWrongArguments) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--port", "0"},
             {"--folder", "x", "--misbehave", "sulky"},
             {"--folder", "x", "--misbehave-classic", "sulky"},
             {"--folder", "x", "--misbehave-current", "stalled"},
             {"--folder", "x", "--port", "70000"},
             {"--folder"},
             {"--folder", "x", "--tls-cert", "sideways"},
             {"--folder", "x", "--tls-cert", "expired"},  // without --tls
             {"--make-ca", "x", "--folder", "y"},
         }) {
        StandinProcess process(arguments);
        // Each of these argument lists must be refused with exit code 2 within hangLimit.
        EXPECT_EQ(process.waitForExit(hangLimit), 2);
    }
}

TEST(StandinProcess, WithoutArgumentsListsEveryOptionAndMisbehaviour) {
    // stderr goes into the pipe too, so the usage text is caught whichever stream it is written
    // to.
    StandinProcess process({}, true);
    const std::string usage = process.allOutput();
    EXPECT_EQ(process.waitForExit(hangLimit), 2);
    for (const char* word : {"--port", "--folder", "--misbehave ", "--misbehave-classic", "--misbehave-current",
                             "--tls ", "--tls-cert", "--make-ca", "--log", "wrong-name", "expired",
                             "unknown-issuer"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    std::set<std::string> words;
    std::istringstream split(usage);
    // The usage is split on whitespace, and a trailing comma is stripped so names listed as "a, b"
    // still match.
    for (std::string word; split >> word;) words.insert(word.ends_with(',') ? word.substr(0, word.size() - 1) : word);
    // Walks the enum values from None through ResetAtOnce as integers; each one's name must appear
    // as a whole word.
    for (auto how = static_cast<int>(Misbehaviour::None); how <= static_cast<int>(Misbehaviour::ResetAtOnce); ++how) {
        const std::string name(misbehaviourName(static_cast<Misbehaviour>(how)));
        EXPECT_TRUE(words.contains(name)) << name;
    }
}

// Waits until the file holds text (the process logs as requests arrive).
bool waitForText(const std::filesystem::path& file, const std::string& text) {
    // Rereads the whole file every 10 ms until the text appears or hangLimit passes.
    const auto deadline = std::chrono::steady_clock::now() + hangLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fileText(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(StandinProcess, MakesATestAuthorityAndServesTunnelsWithItBesideASilentClassicService) {
    TempFolder folder;
    const std::filesystem::path authority = folder.path / "ca";
    StandinProcess maker({"--make-ca", authority.string()});
    ASSERT_EQ(maker.waitForExit(hangLimit), 0);
    EXPECT_TRUE(std::filesystem::exists(authority / "bundle.pem"));

    // The picture under the host's subfolder and the top-level one have different contents, so the
    // body shows which one the tunnel served.
    folder.write("pictures/q1.qlogo.cn/10001.jpg", patternBytes(700, 1));
    folder.write("pictures/10001.jpg", patternBytes(900, 2));
    const std::filesystem::path log = folder.path / "requests.log";
    StandinProcess process({"--folder", (folder.path / "pictures").string(), "--tls", authority.string(),
                            "--misbehave-classic", "silent", "--log", log.string()});
    const std::uint16_t port = portOf(process.firstLine());
    ASSERT_NE(port, 0);

    TlsClient client(port, authority / "ca.pem");
    ASSERT_EQ(client.openTunnel("q1.qlogo.cn:443"), "HTTP/1.1 200 Connection established");
    ASSERT_TRUE(client.handshake("q1.qlogo.cn").done);
    ASSERT_TRUE(client.send(tunnelledGet("q1.qlogo.cn", "/g?b=qq&nk=10001&s=640")));
    EXPECT_EQ(parseAnswer(client.readToEnd().bytes).body, patternBytes(700, 1));

    RawClient classic(port);
    const std::string classicLine = "GET http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=1&uin=10001 HTTP/1.0";
    ASSERT_TRUE(classic.send(getRequest("http://face1.qun.qq.com/cgi/svr/face/getface?type=1&me=1&uin=10001")));
    // The silent classic service sends nothing, so the log shows when the request arrived. Only
    // then are 100 ms of silence on an open connection checked.
    ASSERT_TRUE(waitForText(log, classicLine + "\n"));
    const Received silence = classic.readToEnd(100ms);
    EXPECT_EQ(silence.end, StreamEnd::StillOpen);
    EXPECT_TRUE(silence.bytes.empty());

    EXPECT_EQ(process.stopWith(SIGTERM), 0);
    const std::string logged = fileText(log);
    // The log writes the request line, then each header indented by four spaces. A tunnelled
    // request is logged with its absolute https URL.
    EXPECT_NE(logged.find("CONNECT q1.qlogo.cn:443 HTTP/1.1\n    Host: q1.qlogo.cn:443\n"), std::string::npos)
        << logged;
    EXPECT_NE(logged.find("GET https://q1.qlogo.cn/g?b=qq&nk=10001&s=640 HTTP/1.1\n    Host: q1.qlogo.cn\n"),
              std::string::npos)
        << logged;
}

TEST(StandinProcess, PresentsTheCertificateNamedOnItsCommandLine) {
    TempFolder folder;
    const std::filesystem::path authority = folder.path / "ca";
    std::string error;
    // The authority is made once in the test process, with a machine bundle path that does not
    // exist, and is shared by all four runs.
    ASSERT_TRUE(makeTestAuthority(authority, "/nonexistent", error)) << error;
    const std::vector<std::pair<std::string, long>> cases = {
        {"good", X509_V_OK},
        {"wrong-name", X509_V_ERR_HOSTNAME_MISMATCH},
        {"expired", X509_V_ERR_CERT_HAS_EXPIRED},
        {"unknown-issuer", X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY},
    };
    // With only ca.pem trusted, each certificate name must produce its own OpenSSL verify result.
    for (const auto& [name, verifyResult] : cases) {
        SCOPED_TRACE(name);
        StandinProcess process({"--folder", folder.path.string(), "--tls", authority.string(), "--tls-cert", name});
        const std::uint16_t port = portOf(process.firstLine());
        ASSERT_NE(port, 0);
        TlsClient client(port, authority / "ca.pem");
        ASSERT_EQ(client.openTunnel("p.qlogo.cn:443"), "HTTP/1.1 200 Connection established");
        EXPECT_EQ(client.handshake("p.qlogo.cn").verifyResult, verifyResult);
    }
}

TEST(StandinProcess, SaysWhyItCannotReadTheCertificates) {
    TempFolder folder;
    // A --tls folder with no certificates must give exit code 1, not the 2 used for wrong
    // arguments, and the message must name a missing file.
    StandinProcess process({"--folder", folder.path.string(), "--tls", (folder.path / "none").string()}, true);
    const std::string output = process.allOutput();
    EXPECT_EQ(process.waitForExit(hangLimit), 1);
    EXPECT_NE(output.find("q1.qlogo.cn.pem"), std::string::npos) << output;
}

}  // namespace
}  // namespace standin::testing
