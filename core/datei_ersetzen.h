#pragma once

// Replaces a file's whole content so that a reader sees either the old or
// the new content, never a mixture or an empty file.

#include <QByteArray>
#include <QString>

// Writes `inhalt` to a new file in the same directory ("<name>.tmp-" and a
// random suffix, locked by this process while it exists), syncs it and
// renames it over `dateiName`. A symbolic link stays a link: its final target
// is replaced (and created when the link dangles). An existing file keeps its
// permission bits, and its owner and group where this process may set them
// (root may; others keep the group they belong to); it must be writable. A
// new file gets 0666 less the umask. A hard link to the old file keeps the
// old content: the name gets a file of its own. On failure the old file is
// untouched, no temporary file remains, and std::system_error carries the
// reason.
void DateiErsetzen(const QString& dateiName, const QByteArray& inhalt);

// Removes the temporary files of DateiErsetzen for `dateiName` that a killed
// writer left behind: those nobody holds locked. A running writer's file
// stays. Failures are ignored; nothing else is touched.
void TempResteEntfernen(const QString& dateiName);
