// IniLesen: loads the settings file into Einstellungen at start.

#include <sys/stat.h>

#include <QSize>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>

#include "datei_ersetzen.h"
#include "ini_datei.h"
#include "prog_version.h"
#include "toolkit.h"
#include "toolkit_routines.h"
#include "u_global.h"

namespace {

// The splash time when Init/SC gives no usable number.
constexpr std::int32_t kStandardSplashZeit = 3000;

const QString kAbschluss = QStringLiteral("Click to terminate the program.");

// An entry of that name that is no directory; a symbolic link counts by what
// it leads to, so a dangling link or a loop counts as missing. An entry that
// cannot be examined at all (no search permission on the way) counts as
// present: reading it then reports why it cannot be used, which "missing"
// would hide.
bool IniVorhanden() {
    struct stat info {};
    if (::stat(kIniName, &info) == 0) return !S_ISDIR(info.st_mode);
    return errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
}

// A whole number in decimal, optionally signed, within the signed 32-bit
// range; nothing for anything else, including the empty text.
std::optional<std::int32_t> GanzeZahl(const QString& text) {
    const bool negativ = text.startsWith(u'-');
    const qsizetype anfang = (negativ || text.startsWith(u'+')) ? 1 : 0;
    if (anfang == text.size()) return std::nullopt;
    constexpr std::int64_t kGrenze = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t betrag = 0;
    for (qsizetype i = anfang; i < text.size(); ++i) {
        const char16_t ziffer = text.at(i).unicode();
        if (ziffer < u'0' || ziffer > u'9') return std::nullopt;
        betrag = betrag * 10 + (ziffer - u'0');
        if (betrag > kGrenze) return std::nullopt;  // out of range, and kept from overflowing
    }
    const std::int64_t wert = negativ ? -betrag : betrag;
    if (wert < std::numeric_limits<std::int32_t>::min() ||
        wert > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(wert);
}

void Laden(IniDatei& ini, TEinstellungen& einstellungen) {
    const QString init = QStringLiteral("Init");
    const QString verz = QStringLiteral("Verz");
    einstellungen.ProgVersion = ProgVersionText();
    einstellungen.ProgTitel = ini.ReadString(init, QStringLiteral("Titel"), {});
    einstellungen.ProgCopyright = QStringLiteral("\u00A9 Kelmora developers");
    const QSize bildschirm = toolkit::ScreenSize();
    einstellungen.ScreenWidth = bildschirm.width();
    einstellungen.ScreenHeight = bildschirm.height();
    einstellungen.AktDir = ini.ReadString(verz, QStringLiteral("AktDir"), {});
    einstellungen.AktDirBytes = ini.ReadBytes(verz, QStringLiteral("AktDir"));
    einstellungen.AktMaske = ini.ReadString(verz, QStringLiteral("AktMaske"), {});
    einstellungen.SplashZeit =
        GanzeZahl(ini.ReadString(init, QStringLiteral("SC"), {})).value_or(kStandardSplashZeit);
    ini.WriteString(init, QStringLiteral("Version"), einstellungen.ProgVersion);
    einstellungen.Sprache =
        ini.ReadString(QStringLiteral("Language"), QStringLiteral("Language"), {});
    for (int n = 1; n <= 20; ++n) {
        einstellungen.IDText[n] =
            ini.ReadString(einstellungen.Sprache, QStringLiteral("ID") + QString::number(n), {});
    }
}

}  // namespace

void IniLesen() {
    const QString name = QString::fromLatin1(kIniName);
    if (!IniVorhanden()) {
        Einstellungen.IniMissing = true;
        Meldung(true, QStringLiteral("The file: ") + name + QStringLiteral(" is missing!"), {},
                kAbschluss);
        return;
    }
    // Temporary files of a rewrite that an earlier run did not finish (it
    // was killed): full copies nobody will ever rename into place.
    TempResteEntfernen(name);
    // A failed read or rewrite leaves the file as it was (IniDatei); the main
    // sequence sees IniFehler and ends without a window.
    try {
        IniDatei ini(name);
        Laden(ini, Einstellungen);
    } catch (const IniDateiFehler& fehler) {
        Einstellungen.IniFehler = true;
        Meldung(true, fehler.Meldung(), {}, kAbschluss);
    }
}
