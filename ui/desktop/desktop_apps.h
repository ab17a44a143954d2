#pragma once

// The applications the desktop knows, through GIO: its desktop entries and
// the MIME-apps rules (defaults, associations, the user's choices), so
// nothing here reads desktop entries itself. A file is handed to an
// application as an argument of its own, never through a shell.

#include <QByteArray>
#include <QIcon>
#include <QString>
#include <vector>

struct DesktopApp {
    QString id;    // the desktop entry's name, such as "org.gnome.gedit.desktop"
    QString name;  // as the desktop's menu shows it
    QIcon icon;
};

// The file's MIME type, from its name and, where that leaves doubt, its
// content; an empty file's from its name where that tells one.
QByteArray MimeTypeOf(const QByteArray& path);

// What the desktop calls the type, such as "plain text document" (in the
// locale's language, from the MIME database); the type itself where it has
// no description.
QString TypeDescription(const QByteArray& mimeType);

// The applications for `mimeType` as the desktop recommends them: the one
// last chosen for it first (RememberChoice), the default one next.
std::vector<DesktopApp> RecommendedApps(const QByteArray& mimeType);

// Records `id` as the application last chosen for `mimeType`, as the
// desktop's own choosers do (in the user's mimeapps.list), so that it leads
// RecommendedApps for that type from now on, here and in other programs.
// Where that cannot be written, the order stays as it was; the choice itself
// has been carried out all the same, so nothing is reported.
void RememberChoice(const QString& id, const QByteArray& mimeType);

// Every other application shown in menus, by name.
std::vector<DesktopApp> OtherApps(const QByteArray& mimeType);

// Starts the application `id` with the file at `path` (native bytes).
// Returns an empty text when it was started, else the reason.
QString LaunchApp(const QString& id, const QByteArray& path);
