/*
 * Opens the directory, has ReadDirectory collect the subdirectory names into one string, and
 * splits that string into separate byte arrays.
 */
#include "subfolders.h"

#include <fcntl.h>

#include <QString>
#include <string>

#include "directory_listing.h"
#include "platform/unique_fd.h"

Subfolders ReadSubfolders(const QByteArray& directory) {
    Subfolders found;
    const UniqueFd dir(::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return found;
    found.opened = true;
    // A mask holding "/" names no entry: only the subdirectories are taken.
    const MaskMatcher noFiles(QStringLiteral("/"));
    DirListing files;
    std::string names;
    ReadDirectory(dir.get(), noFiles, true, files, names);
    // Names are NUL-terminated: for "a\0bc\0" the ends are 1 and 4, the next starts 2 and 5, where
    // the loop stops.
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = names.find('\0', start);
        found.names << QByteArray(names.data() + start, qsizetype(end - start));
        start = end + 1;
    }
    return found;
}
