#pragma once

// A path reached the way the walker reaches it. A path the kernel takes in
// one call is used as it is; a longer one (PATH_MAX bytes or more, refused by
// every call with "File name too long", though the walker found the file
// through its directories) is reached by opening its directories one stretch
// after the other, each stretch shorter than PATH_MAX. Links on the way are
// followed as the kernel follows them in a whole path.

#include <fcntl.h>

#include <QByteArray>

#include "platform/unique_fd.h"

class PathAt {
  public:
    explicit PathAt(const QByteArray& path);

    // False when a directory on the way could not be opened; error() says why.
    bool ok() const { return error_ == 0; }
    int error() const { return error_; }
    // The directory to look up name() in: AT_FDCWD for a short path.
    int dir() const { return dir_.valid() ? dir_.get() : AT_FDCWD; }
    const char* name() const { return name_.constData(); }

  private:
    UniqueFd dir_;
    QByteArray name_;
    int error_ = 0;
};
