#pragma once

// Runs part of a test in a forked child, so that a failure can be injected
// (a resource limit, missing permissions) without touching the test process
// itself. CI runs as root, which may read and write everything: a permission
// test must drop to an unprivileged user first.

#include <grp.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

namespace test_support {

inline constexpr uid_t kNobody = 65534;

// Exit codes of a child that did not get to report its own result.
inline constexpr int kChildSetupFailed = 125;
inline constexpr int kChildThrew = 126;

// Runs `work` in a forked child and returns its exit code, or -1 when the
// child did not end normally. With `asNobody` a child of a root process first
// drops to uid and gid 65534; any other user is already subject to
// permissions. The child ends with _exit, so nothing of the parent's state
// (the QApplication, open files) is torn down twice.
inline int RunInChild(const std::function<int()>& work, bool asNobody = false) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (asNobody && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            ::_exit(kChildSetupFailed);
        }
        int code = kChildThrew;
        try {
            code = work();
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lets no file of this process grow past `bytes`: a write beyond fails with
// EFBIG, as on a full disk, instead of raising SIGXFSZ. Meant for a child of
// RunInChild, since the limit cannot be raised again without privileges.
inline bool LimitFileSize(rlim_t bytes) {
    const rlimit limit{bytes, bytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
}

}  // namespace test_support
