#pragma once

// Moving a file to the freedesktop.org trash through GIO: renamed into the
// trash of its own file system (the user's, or .Trash-UID at the top of
// another file system), so it can be restored; never copied, never deleted.

#include <QByteArray>
#include <QString>

// `path`: native bytes. Returns an empty text when the file is in the trash,
// else why it stays where it is.
QString MoveToTrash(const QByteArray& path);
