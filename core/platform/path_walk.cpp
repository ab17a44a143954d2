#include "platform/path_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

QByteArray TidyPath(const QByteArray& path) {
    QByteArray tidy;
    tidy.reserve(path.size());
    for (const QByteArray& name : path.split('/')) {
        if (name.isEmpty() || name == ".") continue;
        if (!tidy.isEmpty() || path.startsWith('/')) tidy += '/';
        tidy += name;
    }
    if (tidy.isEmpty()) return path.startsWith('/') ? QByteArray("/") : QByteArray(".");
    return tidy;
}

PathWalk::PathWalk(const QByteArray& absolutePath) { PushNames(absolutePath); }

// Puts the names of `path` before those still to walk, as a link's text
// takes the place of the link.
void PathWalk::PushNames(const QByteArray& path) {
    const QList<QByteArray> names = path.split('/');
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        if (!name->isEmpty() && *name != ".") names_.push_front(*name);
    }
}

void PathWalk::Step() {
    const QByteArray name = names_.front();
    names_.pop_front();
    if (!dir_.valid()) {
        dir_ = UniqueFd(::open(real_.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!dir_.valid()) {
            error_ = errno;
            return;
        }
    }
    UniqueFd next(::openat(dir_.get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
        error_ = errno;
        return;
    }
    if (name == "..") {
        // The kernel's ".." of a mount's root leaves the mount; so does the
        // text's, as Real() is free of links.
        real_.truncate(qMax(real_.lastIndexOf('/'), qsizetype(1)));
        dir_ = std::move(next);
        return;
    }
    // On a link opened by itself an empty name reads the link; anything else
    // answers ENOENT from the kernel's own record, asking no file system.
    char text[PATH_MAX];
    const ssize_t length = ::readlinkat(next.get(), "", text, sizeof text);
    if (length < 0) {
        if (errno != ENOENT && errno != EINVAL) {
            error_ = errno;
            return;
        }
        if (!real_.endsWith('/')) real_ += '/';
        real_ += name;
        dir_ = std::move(next);
        return;
    }
    if (length == ssize_t(sizeof text)) {
        error_ = ENAMETOOLONG;
        return;
    }
    if (++links_ > kMaxLinks) {
        error_ = ELOOP;
        return;
    }
    const QByteArray target(text, length);
    if (target.isEmpty()) {
        error_ = ENOENT;  // as the kernel answers for an empty link
        return;
    }
    PushNames(target);
    if (target.startsWith('/')) {
        real_ = "/";
        dir_ = UniqueFd();
    }
}
