#pragma once

// Lets a held latency mount answer after a time, so that a test or benchmark
// that waits for it by mistake ends instead of hanging; Fired() tells whether
// that was needed (the run waited for the share).

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "latency_mount.h"

namespace test_support {

class SafetyRelease {
  public:
    SafetyRelease(LatencyMount& mount, std::chrono::milliseconds after)
        : thread_([this, &mount, after] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, after, [this] { return ended_; })) {
                  fired_ = true;
                  mount.Release();
              }
          }) {}
    ~SafetyRelease() { Finish(); }
    SafetyRelease(const SafetyRelease&) = delete;
    SafetyRelease& operator=(const SafetyRelease&) = delete;

    // The mount is no longer released by this object from now on.
    void Finish() {
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        done_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    bool Fired() {
        const std::lock_guard lock(mutex_);
        return fired_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool ended_ = false;
    bool fired_ = false;
    std::thread thread_;
};

}  // namespace test_support
