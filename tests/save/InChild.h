#pragma once
// Runs a piece of a test in a forked child, so that it may become another user or
// mount a file system in a mount namespace of its own without touching the test
// process. The child's answer comes back as text through a pipe.
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace savetest {

constexpr uid_t nobody = 65534;

// The text the child's work returned; nothing when the child did not end normally.
inline std::optional<std::string> inChild(const std::function<std::string()>& work) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const std::string answer = work();
        const bool sent =
            ::write(pipeEnds[1], answer.data(), answer.size()) ==
            static_cast<ssize_t>(answer.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

// Makes the calling process the ordinary user "nobody": its own uid and gid, no other
// groups, the usual file mask. Only the superuser can; false when it did not work.
inline bool becomeNobody() {
    ::umask(022);
    return ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0 &&
           ::geteuid() == nobody;
}

// Whether this process may make files for nobody and become it: the superuser can,
// the root of a user namespace that maps no other user cannot.
inline bool canActAsNobody() {
    if (::geteuid() != 0)
        return false;
    return inChild([] { return std::string(becomeNobody() ? "nobody" : "not"); }) == "nobody";
}

namespace detail {
inline bool writeProcFile(const char* name, const std::string& text) {
    std::ofstream out(name);
    out << text;
    out.flush();
    return static_cast<bool>(out);
}
} // namespace detail

// Moves the calling (single-threaded) process into a mount namespace of its own whose
// mounts do not reach the machine's. The superuser, and the root of a user namespace,
// may do that directly; an ordinary user first enters a user namespace of its own that
// maps its user and group to themselves, so it keeps its ids. False when neither is
// allowed here.
inline bool enterOwnMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t user = ::geteuid();
        const gid_t group = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !detail::writeProcFile("/proc/self/setgroups", "deny") ||
            !detail::writeProcFile("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1") ||
            !detail::writeProcFile("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Gives up every capability, so that the process acts as the plain user it is (the
// user namespace above grants its owner all of them).
inline bool dropCapabilities() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

} // namespace savetest
