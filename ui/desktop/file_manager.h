#pragma once

// Shows a file in the desktop's file manager with the file selected. Nothing
// waits for the file manager; the default handler reports in a message when
// it cannot open a folder or file (desktop_opener.h). No text of the path can
// become an option or a command, as only file:// URIs are handed on.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

struct InterfaceTexts;

namespace file_manager {

// Opens a URL in place of the desktop's default handler: a folder when no
// file manager answers, a file for OpenItem. Tests put their own in.
using FolderOpener = std::function<void(const QUrl& folder)>;

// `resultLine` is a result's native path bytes. Returns at once; a line
// without a directory (a line of blanks) opens nothing. When no file manager
// answers, the file's folder is opened by the folder opener instead; the
// default handler reports its failures in `language`.
void ShowItem(const QByteArray& resultLine, const InterfaceTexts& language);

// Asks the file manager for its properties window of the file of
// `resultLine` (native path bytes). Returns at once; `noAnswer` runs on the
// user-interface thread when no file manager answers: at once without a
// session bus, later on an error reply (no such service among them).
void ShowProperties(const QByteArray& resultLine, std::function<void()> noAnswer);

// Opens the file of `resultLine` (native path bytes) with the desktop's
// default application for its type, through the folder opener. Returns at
// once; the default handler reports a failure later, in `language`.
void OpenItem(const QByteArray& resultLine, const InterfaceTexts& language);

// Installs `opener` (an empty one restores the desktop's default) and returns
// the one it replaces.
FolderOpener SetFolderOpener(FolderOpener opener);

// "file://" and the path's bytes, each byte other than an unreserved
// character or "/" percent-encoded, so names that are not UTF-8 survive.
QString FileUri(const QByteArray& absolutePath);

// `path` itself when it begins with "/", else joined to the working directory.
QByteArray AbsolutePath(const QByteArray& path);

}  // namespace file_manager
