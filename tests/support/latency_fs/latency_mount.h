#pragma once

// Mounts the latency file system (kelmora_latency_fs, see latency_fs.cpp) over
// a source directory on a fresh temporary directory, and takes it down again
// on every path: unmounted (lazily, so a held read cannot stop it), the daemon
// ended and waited for, the temporary directories removed.
//
// Tests skip when the machine cannot mount it:
//
//   if (const std::string why = LatencyMount::Unavailable(); !why.empty()) GTEST_SKIP() << why;

#include <sys/types.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace test_support {

// Mounting is not possible here (no permission, no FUSE in this container).
class LatencyFsUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct LatencyOptions {
    int delayMs = 2;
    // A directory relative to the source whose listing Hold() can hold.
    std::string holdDirectory;
    // Hold() holds every request instead, as a share whose server went away.
    bool holdEverything = false;
};

class LatencyMount {
  public:
    // Empty when the file system can be tried here; otherwise why not.
    static std::string Unavailable();

    // Throws LatencyFsUnavailable when the mount is refused for want of
    // rights, std::runtime_error when it fails otherwise.
    explicit LatencyMount(const std::string& source, const LatencyOptions& options = {});
    ~LatencyMount();
    LatencyMount(const LatencyMount&) = delete;
    LatencyMount& operator=(const LatencyMount&) = delete;

    // The mount point, without a trailing "/".
    const std::string& Path() const { return mountPoint_; }
    pid_t DaemonPid() const { return daemon_; }

    // From now on a listing of the hold directory (with holdEverything: every
    // request) blocks until Release().
    void Hold();
    void Release();
    // True once a listing has started to wait since the last Hold().
    bool HoldReached() const;
    bool WaitUntilHoldReached(std::chrono::milliseconds timeout) const;

  private:
    void TakeDown();
    std::string DaemonLog() const;

    std::string base_;  // the temporary directory holding the two below
    std::string mountPoint_;
    std::string control_;
    pid_t daemon_ = -1;
};

}  // namespace test_support
