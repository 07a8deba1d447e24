// The tavimor-standin executable as the run script uses it: it announces its port,
// serves the folder, logs requests, and exits 0 on SIGTERM or SIGINT.
#include "RawClient.h"
#include "TempFolder.h"
#include "standin/StandinServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// One run of the executable with its stdout on a pipe.
class StandinProcess {
public:
    explicit StandinProcess(std::vector<std::string> arguments) {
        std::array<int, 2> pipeFds{};
        if (::pipe(pipeFds.data()) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::string program = STANDIN_EXECUTABLE;
        std::vector<char*> argv{program.data()};
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, STANDIN_EXECUTABLE, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        out = pipeFds[0];
    }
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
        const int waitMs = static_cast<int>(std::chrono::milliseconds(hangLimit).count());
        while (::poll(&watch, 1, waitMs) == 1 && ::read(out, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // Sends the signal and gives the exit code (-1 when it does not exit within stopLimit).
    int stopWith(int signal) {
        ::kill(pid, signal);
        return waitForExit(stopLimit);
    }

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
    EXPECT_EQ(client.readAtLeast(2 * 1024 * 1024).end, StreamEnd::StillOpen);
    EXPECT_EQ(process.stopWith(SIGINT), 0);
}

TEST(StandinProcess, RefusesWrongArguments) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--port", "0"},
             {"--folder", "x", "--misbehave", "sulky"},
             {"--folder", "x", "--port", "70000"},
             {"--folder"},
         }) {
        StandinProcess process(arguments);
        EXPECT_EQ(process.waitForExit(hangLimit), 2);
    }
}

}  // namespace
}  // namespace standin::testing
