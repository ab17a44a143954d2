#pragma once

// What a path names, links followed, as a file dialog needs to know it before
// it accepts a typed name: a folder to enter or choose, something else (a
// file to replace), or nothing it can look at. Asks the file system: call it
// as the body of a file-system question (file_system_questions.h).

#include <QByteArray>

enum class PathKind { Missing, Folder, Other };

PathKind PathKindOf(const QByteArray& path);
