#include "root_directory.h"

#include <sys/stat.h>

bool NamesRootDirectory(const QByteArray& path) {
    // A NUL byte would cut the path short and name another directory.
    if (path.isEmpty() || path.contains('\0')) return false;
    struct stat directory {};
    struct stat root {};
    if (::stat(path.constData(), &directory) != 0 || ::stat("/", &root) != 0) return false;
    return S_ISDIR(directory.st_mode) && directory.st_dev == root.st_dev &&
           directory.st_ino == root.st_ino;
}
