#pragma once

// Replaces a file's whole content so that a reader sees either the old or
// the new content, never a mixture or an empty file.

#include <QByteArray>
#include <QString>

// Writes `inhalt` to a new file in the same directory, syncs it and renames
// it over `dateiName`. A symbolic link stays a link: its final target is
// replaced (and created when the link dangles). An existing file keeps its
// permission bits and must be writable; a new one gets 0666 less the umask.
// On failure the old file is untouched, no temporary file remains, and
// std::system_error carries the reason.
void DateiErsetzen(const QString& dateiName, const QByteArray& inhalt);
