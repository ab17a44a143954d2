#pragma once

// Holds the reads of chosen directories by the walker's helper threads (its
// ReadAhead::beforeRead), or any question that passes it, until opened, as a
// hung mount would; never longer than a minute, so a fault cannot hang the
// suite.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace test_support {

class ReadGate {
  public:
    // Called by a helper with the name of the directory it is about to open.
    void Pass(const std::string& name, const std::vector<std::string>& held) {
        if (std::find(held.begin(), held.end(), name) == held.end()) return;
        Pass();
    }
    // Holds every caller.
    void Pass() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
    }
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool SomeoneWaits() {
        const std::lock_guard lock(mutex_);
        return waiting_ > 0;
    }
    // True once `count` callers are held (or have been), within ten seconds.
    bool WaitForWaiting(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waiting_ >= count; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    int waiting_ = 0;
};

}  // namespace test_support
