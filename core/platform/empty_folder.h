#pragma once

// A folder of this user's own that stays empty, so that listing it answers at
// once: "kelmora-empty" in $XDG_RUNTIME_DIR (the user's own, private), else
// in the temporary folder with the user's id in its name.

#include <QByteArray>

// Where it is; asks no file system.
QByteArray EmptyFolderPath();

// Makes it when missing. False when it cannot be made, or the name is taken
// by something that is not a folder of this user's. Asks the file system:
// call it as the body of a file-system question (file_system_questions.h).
bool MakeEmptyFolder(const QByteArray& path);
