#include <sys/stat.h>

#include "platform/path_kind.h"

PathKind PathKindOf(const QByteArray& path) {
    struct stat status {};
    // Missing, a parent that is no folder, no permission: all "nothing there",
    // as the file dialog treats them; a later write reports the reason.
    if (::stat(path.constData(), &status) != 0) return PathKind::Missing;
    return S_ISDIR(status.st_mode) ? PathKind::Folder : PathKind::Other;
}
