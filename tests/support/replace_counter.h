#pragma once

// Counts how often a file is replaced: every rewrite of the settings file
// renames a finished temporary file over it, which inotify reports as a file
// moved into the directory under that name. The kernel queues the event
// during the rename, so a count taken after a write has returned is exact.

#include <sys/inotify.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstring>

namespace test_support {

class ReplaceCounter {
  public:
    ReplaceCounter(const QString& directory, const QByteArray& name)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(name) {
        if (fd_ >= 0) {
            ::inotify_add_watch(fd_, QFile::encodeName(directory).constData(), IN_MOVED_TO);
        }
    }
    ~ReplaceCounter() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReplaceCounter(const ReplaceCounter&) = delete;
    ReplaceCounter& operator=(const ReplaceCounter&) = delete;

    bool Ok() const { return fd_ >= 0; }

    // The replaces of the file since the counter was made.
    int Count() {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = ::read(fd_, buffer, sizeof buffer);
            if (length <= 0) return count_;
            for (ssize_t at = 0; at < length;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                if (event.len > 0 && name_ == buffer + at + sizeof event) ++count_;
                at += static_cast<ssize_t>(sizeof event + event.len);
            }
        }
    }

  private:
    int fd_;
    QByteArray name_;
    int count_ = 0;
};

}  // namespace test_support
