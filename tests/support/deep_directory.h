#pragma once

// A directory whose path is longer than PATH_MAX: a chain of 200-byte names
// below `base`, built and taken apart through descriptors, as no call that
// takes a whole path reaches that deep. Files written into it are removed
// with it.
//
//   test_support::DeepDirectory deep(base);
//   ASSERT_TRUE(deep.Write("a.txt", "abc"));
//   Walk(deep.Path() + "/a.txt") ...

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <climits>

#include "platform/unique_fd.h"

namespace test_support {

class DeepDirectory {
  public:
    explicit DeepDirectory(const QByteArray& base) : path_(base) {
        bottom_ = UniqueFd(::open(base.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        while (bottom_.valid() && path_.size() < 2 * PATH_MAX) {
            if (::mkdirat(bottom_.get(), kLevel.constData(), 0755) != 0) {
                bottom_ = UniqueFd();
                break;
            }
            ++levels_;
            bottom_ = UniqueFd(
                ::openat(bottom_.get(), kLevel.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            path_ += '/' + kLevel;
        }
    }
    ~DeepDirectory() {
        if (!bottom_.valid()) return;
        for (const QByteArray& name : files_) ::unlinkat(bottom_.get(), name.constData(), 0);
        UniqueFd level = std::move(bottom_);
        for (int i = 0; i < levels_ && level.valid(); ++i) {
            UniqueFd parent(::openat(level.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (parent.valid()) ::unlinkat(parent.get(), kLevel.constData(), AT_REMOVEDIR);
            level = std::move(parent);
        }
    }
    DeepDirectory(const DeepDirectory&) = delete;
    DeepDirectory& operator=(const DeepDirectory&) = delete;

    bool Ok() const { return bottom_.valid(); }
    // The deepest directory, without a trailing "/".
    const QByteArray& Path() const { return path_; }

    // A file `name` in the deepest directory holding `content`.
    bool Write(const QByteArray& name, const QByteArray& content) {
        const UniqueFd file(
            ::openat(bottom_.get(), name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        if (!file.valid()) return false;
        files_ << name;
        return ::write(file.get(), content.constData(), content.size()) == content.size();
    }

  private:
    inline static const QByteArray kLevel = QByteArray(200, 'd');

    QByteArray path_;
    UniqueFd bottom_;
    int levels_ = 0;
    QList<QByteArray> files_;
};

}  // namespace test_support
