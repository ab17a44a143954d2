/*
 * Moves settings between the ini file and the settings structure. Loading fills the structure from
 * an ini object the caller supplies and also writes the program version back through it; the save
 * functions each make their own ini object for kIniName and write just the keys they are
 * responsible for. Numbers are parsed strictly, with a fallback for unusable text.
 */
#include "einstellungen_schema.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "id_text.h"
#include "ini_datei.h"
#include "prog_version.h"
#include "u_global.h"

namespace {

// The splash time when Init/SC gives no usable number.
constexpr std::int32_t kStandardSplashZeit = 3000;

QString Name(const char* name) { return QString::fromLatin1(name); }

// A whole number in decimal, optionally signed, within the signed 32-bit
// range; nothing for anything else, including the empty text.
std::optional<std::int32_t> GanzeZahl(const QString& text) {
    const bool negativ = text.startsWith(u'-');
    const qsizetype anfang = (negativ || text.startsWith(u'+')) ? 1 : 0;
    // A lone sign has no digits and is refused like the empty text.
    if (anfang == text.size()) return std::nullopt;
    // One more than the largest value, so that the magnitude of the minimum fits: "-2147483648" is
    // accepted, while "2147483648" passes the loop and is refused by the range check after it.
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

}  // namespace

void EinstellungenLaden(IniDatei& ini, TEinstellungen& einstellungen) {
    const QString init = Name(schema::kInit);
    const QString verz = Name(schema::kVerz);
    einstellungen.ProgVersion = ProgVersionText();
    einstellungen.ProgTitel = ini.ReadString(init, Name(schema::kTitel), {});
    einstellungen.ProgCopyright = QStringLiteral("\u00A9 Kelmora developers");
    einstellungen.AktDir = ini.ReadString(verz, Name(schema::kAktDir), {});
    einstellungen.AktDirBytes = ini.ReadBytes(verz, Name(schema::kAktDir));
    einstellungen.AktMaske = ini.ReadString(verz, Name(schema::kAktMaske), {});
    // Text such as "3s" gives 3000; zero and negative numbers are taken as they are.
    einstellungen.SplashZeit = GanzeZahl(ini.ReadString(init, Name(schema::kSplashZeit), {}))
                                   .value_or(kStandardSplashZeit);
    ini.WriteString(init, Name(schema::kVersion), einstellungen.ProgVersion);
    einstellungen.Sprache = ini.ReadString(Name(schema::kLanguage), Name(schema::kLanguage), {});
    // The language names the section read here, so it must be set before this loop. Numbering
    // starts at 1, and IdText::Anzahl itself is used as an index.
    for (int n = 1; n <= IdText::Anzahl; ++n) {
        einstellungen.IDText[n] = ini.ReadString(
            einstellungen.Sprache, Name(schema::kIdTextPrefix) + QString::number(n), {});
    }
}

void VerzeichnisSpeichern(const QString& dir, const QString& mask) {
    const QString verz = Name(schema::kVerz);
    IniDatei ini(Name(kIniName));
    // The directory's own bytes: a name that is not UTF-8 stays as stored.
    ini.WriteStrings({{verz, Name(schema::kAktDir), dir, VerzeichnisBytes(dir)},
                      {verz, Name(schema::kAktMaske), mask, std::nullopt}});
}

void SpracheSpeichern(const QString& sprache) {
    IniDatei ini(Name(kIniName));
    ini.WriteString(Name(schema::kLanguage), Name(schema::kLanguage), sprache);
}
