#pragma once

#include <QByteArray>

// Whether a start directory is the root directory. A search of "/" searches
// nothing; so does every other name of the same directory ("//", "/.",
// "/tmp/..", a link to "/"), which a comparison of the text would miss and
// walk the whole file system instead. Asked of the opened directory, on the
// helper thread that reads it: a start directory on a mount that does not
// answer must not hold the window before the walk can be stopped.

// True when `directoryFd` is the directory that "/" names: the same device
// and inode. A handle that cannot be looked up is not the root.
bool IsRootDirectory(int directoryFd);

// True when `path` names the root by its text alone: "/" followed by nothing
// but separators, "." and ".." ("/", "//", "/.", "/../"). Such a start is
// refused before any helper opens it, without asking the file system.
bool NamesRootByItsText(const QByteArray& path);
