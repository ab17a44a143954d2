#pragma once

// Whether a start directory is the root directory. A search of "/" searches
// nothing; so does every other name of the same directory ("//", "/.",
// "/tmp/..", a link to "/"), which a comparison of the text would miss and
// walk the whole file system instead.

#include <QByteArray>

// True when `path` (native bytes) names the directory that "/" names: the
// same device and inode. A path that cannot be looked up is not the root.
bool NamesRootDirectory(const QByteArray& path);
