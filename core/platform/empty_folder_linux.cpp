/*
 * Builds a per-user path from the environment and temporary folder, then creates it privately and
 * confirms by lstat what really stands there.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

#include "platform/empty_folder.h"

QByteArray EmptyFolderPath() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) return runtime + "/kelmora-empty";
    return QFile::encodeName(QDir::tempPath()) + "/kelmora-empty-" + QByteArray::number(::getuid());
}

bool MakeEmptyFolder(const QByteArray& path) {
    // EEXIST is no failure yet: the type and owner check below decides.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat status {};
    // lstat: a link put there by someone else is refused, not followed.
    return ::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::getuid();
}
