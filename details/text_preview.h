#pragma once

// The first lines of a text file for the information pane. A line ends at LF,
// CR LF or a lone CR (the line end is not part of it); a Ctrl-Z ends the file.
// A file that starts with a UTF-16 byte-order mark (FF FE or FE FF) is read as
// UTF-16 in that byte order, the mark not shown; any other file as UTF-8,
// invalid sequences becoming U+FFFD. A zero character shows as U+2400 (the
// symbol for NUL) and the line goes on.
//
// At most kPreviewMaxBytes of the file are ever read, so a huge file without
// line ends cannot freeze the window: reading stops there, cutting the line.
// Only regular files of ordinary file systems are read: a FIFO, device or
// socket is never opened, as that could block or have side effects, and a file
// of a pseudo file system (/proc, /sys, ...) never read (see
// platform/pseudo_file_system.h).

#include <QByteArray>
#include <QString>
#include <functional>
#include <stdexcept>

inline constexpr int kPreviewMaxLines = 11;
inline constexpr qint64 kPreviewMaxBytes = qint64(1024) * 1024;

// The file cannot be opened or read; what() is the text for the user
// ("File not found" for a missing file), in UTF-8.
class PreviewError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Hands each line to `appendLine` as soon as it is read, so that on a
// PreviewError the lines read before it have been handed on. Returns false,
// having read nothing, for a file that is not one to read (links followed):
// anything but a regular file, or a file of a pseudo file system.
[[nodiscard]] bool ReadPreviewLines(const QByteArray& nativePath,
                                    const std::function<void(const QString&)>& appendLine);
