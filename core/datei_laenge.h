#pragma once

// The size a result counts with: the entry's own size, links not followed;
// 0 for hidden, system and directory entries and for paths that cannot be
// looked up.

#include <QByteArray>
#include <cstdint>

// Of the entry at `fileName` (native path bytes).
std::int64_t DateiLaenge(const QByteArray& fileName);

// Of the entry `name` of the open directory `dirfd`, by the same rule.
std::int64_t FileLengthAt(int dirfd, const char* name);
