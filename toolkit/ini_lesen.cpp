// IniLesen: loads the settings file into Settings at start (the schema
// and the load itself: settings_schema.h) and reports what goes wrong.

#include <sys/stat.h>

#include <QSize>
#include <cerrno>

#include "settings_file.h"
#include "settings_schema.h"
#include "toolkit.h"
#include "toolkit_routines.h"
#include "u_global.h"

namespace {

const QString kClosingLine = QStringLiteral("Click to terminate the program.");

// An entry of that name that is no directory; a symbolic link counts by what
// it leads to, so a dangling link or a loop counts as missing. An entry that
// cannot be examined at all (no search permission on the way) counts as
// present: reading it then reports why it cannot be used, which "missing"
// would hide.
bool IniPresent() {
    struct stat info {};
    if (::stat(kIniName, &info) == 0) return !S_ISDIR(info.st_mode);
    return errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
}

}  // namespace

void IniLesen() {
    const QString name = QString::fromLatin1(kIniName);
    if (!IniPresent()) {
        Settings.IniMissing = true;
        Meldung(true, QStringLiteral("The file: ") + name + QStringLiteral(" is missing!"), {},
                kClosingLine);
        return;
    }
    // A failed read or rewrite leaves the file as it was (SettingsFile); the main
    // sequence sees IniFailed and ends without a window.
    try {
        SettingsFile ini(name);
        const QSize screen = toolkit::ScreenSize();
        Settings.ScreenWidth = screen.width();
        Settings.ScreenHeight = screen.height();
        LoadSettings(ini, Settings);
    } catch (const SettingsFileError& error) {
        Settings.IniFailed = true;
        Meldung(true, error.Meldung(), {}, kClosingLine);
    }
}
