#pragma once

// The subfolders of one directory, for the folder completion of a directory
// field: what the walk would enter there (a link is never a folder here). It
// asks the file system and may wait as long as the directory does not answer,
// so the window calls it through the file-system questions.

#include <QByteArray>
#include <QList>

struct Subfolders {
    bool opened = false;      // false: `directory` could not be opened
    QList<QByteArray> names;  // in listing order, hidden ones included
};

// The subdirectories of `directory` (native bytes).
Subfolders ReadSubfolders(const QByteArray& directory);
