#pragma once

// What the clipboard and a drag carry for a result line. The line's native
// path bytes go into URLs exactly (percent-encoded), so a name that is not
// UTF-8 still names the right file; the text forms show such bytes as
// replacement characters.

#include <QByteArray>
#include <QMimeData>
#include <memory>

namespace result_mime {

// A line that names a file: one with a directory part. The blank separator
// line after each search is none.
bool NamesFile(const QByteArray& line);

enum class Part { Path, Name, Folder };

// `line` without its name and the slash before it; "/" for a file at the root.
QByteArray FolderOf(const QByteArray& line);

// The line's `part` as text; when the bytes of the line are not valid UTF-8,
// also text/uri-list with the URL of the file (Path, Name) or of its folder.
std::unique_ptr<QMimeData> ClipboardData(const QByteArray& line, Part part);

// The file itself, for pasting in a file manager: text/uri-list with its
// URL, x-special/gnome-copied-files ("copy", a line break, the URL) for
// GNOME Files, Nemo and Thunar, and text/plain with its path.
std::unique_ptr<QMimeData> FileClipboardData(const QByteArray& line);

// For dragging the line out: text/uri-list with the file's URL and
// text/plain with its path.
std::unique_ptr<QMimeData> DragData(const QByteArray& line);

}  // namespace result_mime
