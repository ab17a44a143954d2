#pragma once

// The working directory as the kernel records it.

#include <QByteArray>

// Its path as bytes, whatever they are: the name as text would turn bytes
// that are not UTF-8 into U+FFFD and name another folder. Empty when the
// kernel has no path for it (removed meanwhile). Reads the kernel's own
// record; asks no file system.
QByteArray WorkingDirectoryBytes();
