/*
 * Two independent tests for the root directory: one compares file identities, the other reads only
 * the path's text.
 */
#include "root_directory.h"

#include <sys/stat.h>

#include <QList>

bool IsRootDirectory(int directoryFd) {
    struct stat directory {};
    struct stat root {};
    if (::fstat(directoryFd, &directory) != 0 || ::stat("/", &root) != 0) return false;
    return S_ISDIR(directory.st_mode) && directory.st_dev == root.st_dev &&
           directory.st_ino == root.st_ino;
}

bool NamesRootByItsText(const QByteArray& path) {
    if (!path.startsWith('/')) return false;
    // Splitting "//." gives "", "" and ".", which all pass; "/tmp/.." fails at "tmp".
    for (const QByteArray& part : path.split('/')) {
        if (!part.isEmpty() && part != "." && part != "..") return false;
    }
    return true;
}
