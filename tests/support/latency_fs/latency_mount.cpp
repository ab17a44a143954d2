/*
 * Runs the file system as a child process and treats it as mounted once the mount point reports
 * another device number than the temporary directory around it. Everything a mount needs lies
 * under that one directory: the mount point, the control files and the log. Hold() and Release()
 * talk to the daemon only by creating and removing a file in the control directory, and the wait
 * functions poll for the file that answers. A failed constructor and the destructor share one
 * teardown, which relies on daemon_ and base_ to tell what is still left to undo.
 */
#include "latency_mount.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {
namespace {

using namespace std::chrono_literals;

// Set when the daemon was built (libfuse3 present at configure time).
constexpr const char* kDaemon = KELMORA_LATENCY_FS_BINARY;

// Returns the child's pid, or -1 when it could not be started; the caller has to reap it. The
// program is looked up in PATH when its name has no slash, as with fusermount3.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& logFile) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Append mode lets the daemon and a later fusermount3 share one log without overwriting each
    // other.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The file actions run in the order added, so stdout is already the log when stderr is made a
    // copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Waits up to `timeout` for `pid` to end; true when it has been reaped.
bool Reaped(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        // ECHILD means there is no such child left to wait for, so it counts as ended too. The
        // check comes before the deadline, so a timeout of 0 ms still looks once.
        if (done == pid || (done < 0 && errno == ECHILD)) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(5ms);
    }
}

// A mounted file system has a device number of its own, so a changed result for the same path
// reveals the mount.
dev_t DeviceOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

}  // namespace

// Passing these checks does not promise a mount: the constructor can still throw
// LatencyFsUnavailable when the daemon is refused.
std::string LatencyMount::Unavailable() {
    if (std::string(kDaemon).empty()) return "built without libfuse3 (libfuse3-dev)";
    if (::access(kDaemon, X_OK) != 0) return std::string("missing ") + kDaemon;
    // Really opened, because a container can show the device node and still refuse to open it.
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) return "cannot open /dev/fuse";
    ::close(fuse);
    // Only root may mount directly; other users go through the fusermount3 helper, which
    // TakeDown() needs as well.
    if (::geteuid() != 0 && ::access("/usr/bin/fusermount3", X_OK) != 0) {
        return "not root and no fusermount3 (fuse3)";
    }
    return {};
}

LatencyMount::LatencyMount(const std::string& source, const LatencyOptions& options) {
    if (const std::string why = Unavailable(); !why.empty()) throw LatencyFsUnavailable(why);
    // mkdtemp replaces the X characters in this string itself, so afterwards it holds the real
    // name.
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmora-latency-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temp dir");
    base_ = pattern;
    mountPoint_ = base_ + "/mnt";
    control_ = base_ + "/control";
    std::filesystem::create_directory(mountPoint_);
    std::filesystem::create_directory(control_);

    // "-f" keeps the daemon in the foreground. Otherwise it would fork away, and the pid from
    // Spawn() would no longer be the process to wait for and to signal.
    std::vector<std::string> arguments = {kDaemon, "-f", "-o",
                                          "ro,max_threads=64,fsname=kelmora-latency",
                                          "--delay-ms=" + std::to_string(options.delayMs)};
    // holdEverything wins over holdDirectory. With neither set the daemon is not told of the
    // control directory.
    if (!options.holdDirectory.empty() || options.holdEverything) {
        arguments.push_back(options.holdEverything ? "--hold-all"
                                                   : "--hold=" + options.holdDirectory);
        arguments.push_back("--control=" + control_);
    }
    arguments.push_back(std::filesystem::absolute(source).string());
    arguments.push_back(mountPoint_);

    // Taken from the parent directory, which shares its device with the still empty mount point.
    const dev_t unmounted = DeviceOf(base_);
    daemon_ = Spawn(arguments, base_ + "/daemon.log");
    const auto end = std::chrono::steady_clock::now() + 20s;
    std::string failure;
    while (failure.empty()) {
        if (DeviceOf(mountPoint_) != unmounted) return;
        // A failed start and an early exit end the same way. The pid is dropped once reaped, so
        // that TakeDown() cannot signal a process that got the same number later.
        if (daemon_ < 0 || Reaped(daemon_, 0ms)) {
            daemon_ = -1;
            failure = "the latency file system did not mount: " + DaemonLog();
        } else if (std::chrono::steady_clock::now() >= end) {
            failure = "the latency file system did not mount within 20 s: " + DaemonLog();
        } else {
            std::this_thread::sleep_for(5ms);
        }
    }
    // The destructor does not run for an object whose constructor throws, so cleaning up happens
    // here. The log is already in `failure`, as this call deletes it.
    TakeDown();
    // Leaving out the first letter matches both "Permission" and "permission".
    if (failure.find("ermission") != std::string::npos ||
        failure.find("not permitted") != std::string::npos) {
        throw LatencyFsUnavailable(failure);
    }
    throw std::runtime_error(failure);
}

LatencyMount::~LatencyMount() { TakeDown(); }

// A second call does nothing, since daemon_ and base_ are reset. Unmounting comes before
// remove_all, which would otherwise walk into the mounted source.
void LatencyMount::TakeDown() {
    if (daemon_ > 0) {
        // Lazily: a reader held inside the file system must not keep it up.
        if (::geteuid() == 0) {
            ::umount2(mountPoint_.c_str(), MNT_DETACH);
        } else {
            const pid_t fusermount =
                Spawn({"fusermount3", "-u", "-z", mountPoint_}, base_ + "/daemon.log");
            if (fusermount > 0) Reaped(fusermount, 10s);
        }
        // A file still open on the detached mount keeps the daemon serving it.
        if (!Reaped(daemon_, 200ms)) {
            ::kill(daemon_, SIGTERM);
            // Each step is harsher than the one before: 200 ms to end unasked, 2 s after SIGTERM,
            // then SIGKILL, which cannot be ignored.
            if (!Reaped(daemon_, 2s)) {
                ::kill(daemon_, SIGKILL);
                Reaped(daemon_, 10s);
            }
        }
        daemon_ = -1;
    }
    if (!base_.empty()) {
        // With an error code a failed removal is passed over instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(base_, ignored);
        base_.clear();
    }
}

// Gives an empty string when the log cannot be opened.
std::string LatencyMount::DaemonLog() const {
    std::ifstream log(base_ + "/daemon.log");
    std::ostringstream text;
    text << log.rdbuf();
    return text.str();
}

void LatencyMount::Hold() {
    // The old mark goes first. In the other order a request that meets the new hold at once could
    // have its fresh mark deleted, and the waiter would miss it.
    std::filesystem::remove(control_ + "/reached");
    std::ofstream(control_ + "/hold").flush();
}

// Removing a file that is not there is no error, so a second release, such as one from
// SafetyRelease, does no harm.
void LatencyMount::Release() { std::filesystem::remove(control_ + "/hold"); }

bool LatencyMount::HoldReached() const {
    return ::access((control_ + "/reached").c_str(), F_OK) == 0;
}

bool LatencyMount::WaitUntilHoldReached(std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!HoldReached()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

}  // namespace test_support
