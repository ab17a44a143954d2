#pragma once

// Hands a file or folder URL to the desktop's opener (xdg-open) without ever
// blocking the window, and tells the user when that fails: the opener could
// not be run, no program is set up for the file's type (named as the desktop
// names it) or for folders, or it ended with another status other than 0 (the
// program could not be started). A folder is not handed on when
// the desktop would open folders in Kelmora itself; the user is told that no
// file manager is set up instead.

#include <QUrl>

struct InterfaceTexts;

namespace desktop_opener {

// xdg-open reports a failure at once; on a desktop without an opener of its
// own it waits for the program it started, so a run still going after this
// long has started that program, and nothing more is watched or reported.
inline constexpr int kWatchMilliseconds = 5000;

// The desktop entry's name; a folder default starting with it is Kelmora.
inline constexpr char kDesktopId[] = "org.example.Kelmora";

// Returns at once; a failure is reported later in a message box, in
// `language` (a table of texts/interface_texts.h, which lives as long as the
// program).
void Open(const QUrl& url, const InterfaceTexts& language);

}  // namespace desktop_opener
