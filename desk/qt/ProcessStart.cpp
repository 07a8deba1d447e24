/*
 * Resolves a command's first word to a program file and starts it, either detached or as a child
 * whose standard output is collected. Both starters pass a null-ended argument vector and use a
 * close-on-exec Pipe. startDetached forks twice and learns of a failed start from an errno written
 * into the pipe. runForOutput spawns the child and reads the pipe to its end before reaping it.
 */
#include "desk/qt/ProcessStart.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace shell {
namespace {
// An end is -1 when pipe2 failed or after it was closed. The destructor closes whatever is still
// open, so early returns leave no descriptor behind.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool isOpen() const { return read >= 0; }
    void closeRead() {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
    void closeWrite() {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
};

bool isExecutableFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The pointers point into the strings of words, so the vector is valid only while words lives. The
// final null is the end marker that execve and posix_spawn require.
std::vector<char*> argumentVector(const std::vector<std::string>& words) {
    std::vector<char*> arguments;
    for (const std::string& word : words)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    return arguments;
}

void waitForChild(pid_t child, int* status) {
    while (::waitpid(child, status, 0) < 0 && errno == EINTR) {
    }
}

// Reads until the end of the pipe; keeps at most maxBytes.
std::string readAll(int from, std::size_t maxBytes) {
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(from, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return text;
        // This cannot underflow, because text never grows past maxBytes. Once it is full, later
        // chunks are still read but dropped, so the writer is not left blocked on a full pipe.
        const std::size_t room = maxBytes - text.size();
        text.append(chunk, std::min(static_cast<std::size_t>(got), room));
    }
}

// In the grandchild, between fork and exec: only async-signal-safe calls.
[[noreturn]] void execOrReport(const char* path, char* const* arguments, int reportTo) {
    ::setsid();
    // The signal mask and ignored signals survive execve, so the program starts with no signal
    // blocked and with SIGPIPE at its default.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &standard, nullptr);
    ::execve(path, arguments, environ);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(reportTo, &error, sizeof error);
    ::_exit(127);
}
} // namespace

std::optional<std::string> findProgram(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    if (name.find('/') != std::string::npos)
        return isExecutableFile(name) ? std::optional(name) : std::nullopt;
    const char* pathVariable = std::getenv("PATH");
    const std::string path =
        pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // Empty entries mean the current folder: "a::b" searches a, then ".", then b. With "a:" the
    // search ends with "." because the last start equals the string's size.
    while (start <= path.size()) {
        const std::size_t colon = std::min(path.find(':', start), path.size());
        const std::string folder = colon == start ? "." : path.substr(start, colon - start);
        const std::string candidate = folder + "/" + name;
        if (isExecutableFile(candidate))
            return candidate;
        start = colon + 1;
    }
    return std::nullopt;
}

bool startDetached(const std::vector<std::string>& words) {
    if (words.empty())
        return false;
    const std::optional<std::string> program = findProgram(words.front());
    if (!program)
        return false;
    const std::vector<char*> arguments = argumentVector(words);
    // The pipe closes on a successful exec; a failed one writes its error into it first.
    Pipe report;
    if (!report.isOpen())
        return false;
    const pid_t middle = ::fork();
    if (middle < 0)
        return false;
    if (middle == 0) {
        // The middle process starts the program and ends at once, so the program is
        // handed to init and no one here has to wait for it.
        const pid_t started = ::fork();
        if (started == 0)
            execOrReport(program->c_str(), arguments.data(), report.write);
        if (started < 0) {
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report.write, &error, sizeof error);
        }
        ::_exit(0);
    }
    // Dropping the parent's write end lets reading finish once the middle process and the program
    // have closed theirs.
    report.closeWrite();
    int status = 0;
    waitForChild(middle, &status);
    // This is empty after a successful exec, because the close-on-exec end closes without data;
    // any byte means the fork or the exec failed.
    const std::string failure = readAll(report.read, sizeof(int));
    return failure.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<std::string> runForOutput(const std::vector<std::string>& words,
                                        std::size_t maxBytes) {
    if (words.empty())
        return std::nullopt;
    const std::optional<std::string> program = findProgram(words.front());
    if (!program)
        return std::nullopt;
    const std::vector<char*> arguments = argumentVector(words);
    Pipe output;
    if (!output.isOpen())
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return std::nullopt;
    posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, program->c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The write end is closed before reading; otherwise this process would itself hold a writer
    // and readAll would never reach the end of the pipe.
    output.closeWrite();
    if (spawned != 0)
        return std::nullopt;
    // Reading before waiting keeps a child with much output from blocking on a full pipe while it
    // is being waited for.
    std::string text = readAll(output.read, maxBytes);
    int status = 0;
    waitForChild(child, &status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

} // namespace shell
