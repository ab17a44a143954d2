#include "platform/path_at.h"

#include <cerrno>
#include <climits>

PathAt::PathAt(const QByteArray& path) {
    qsizetype begin = 0;
    while (path.size() - begin >= PATH_MAX) {
        // The longest stretch of whole directory names the kernel takes; the
        // root's "/" alone is a stretch of its own.
        const qsizetype slash = path.lastIndexOf('/', begin + PATH_MAX - 2);
        if (slash < begin) {
            error_ = ENAMETOOLONG;  // one name longer than any file system allows
            return;
        }
        const QByteArray component = path.mid(begin, slash - begin + 1);
        UniqueFd deeper(::openat(dir(), component.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!deeper.valid()) {
            error_ = errno;
            return;
        }
        dir_ = std::move(deeper);
        begin = slash + 1;
    }
    name_ = path.mid(begin);
}
