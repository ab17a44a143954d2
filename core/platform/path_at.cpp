#include "platform/path_at.h"

#include <cerrno>
#include <climits>

PathAt::PathAt(const QByteArray& path) {
    qsizetype anfang = 0;
    while (path.size() - anfang >= PATH_MAX) {
        // The longest stretch of whole directory names the kernel takes; the
        // root's "/" alone is a stretch of its own.
        const qsizetype schraeg = path.lastIndexOf('/', anfang + PATH_MAX - 2);
        if (schraeg < anfang) {
            error_ = ENAMETOOLONG;  // one name longer than any file system allows
            return;
        }
        const QByteArray strecke = path.mid(anfang, schraeg - anfang + 1);
        UniqueFd weiter(::openat(dir(), strecke.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!weiter.valid()) {
            error_ = errno;
            return;
        }
        dir_ = std::move(weiter);
        anfang = schraeg + 1;
    }
    name_ = path.mid(anfang);
}
