/*
 * Carries values between the settings file and TSettings, turning the splash time from text into a
 * number on the way. LoadSettings works on the SettingsFile its caller has opened, while each
 * store opens the file anew, so its rewrite starts from what is on disk at that moment.
 */
#include "settings_schema.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "id_text.h"
#include "prog_version.h"
#include "settings_file.h"
#include "u_global.h"

namespace {

// The splash time when Init/SC gives no usable number.
constexpr std::int32_t kDefaultSplashTime = 3000;

QString Name(const char* name) { return QString::fromLatin1(name); }

// A whole number in decimal, optionally signed, within the signed 32-bit
// range; nothing for anything else, including the empty text.
std::optional<std::int32_t> WholeNumber(const QString& text) {
    const bool negative = text.startsWith(u'-');
    const qsizetype begin = (negative || text.startsWith(u'+')) ? 1 : 0;
    // Catches the empty text as well as a sign with no digits after it.
    if (begin == text.size()) return std::nullopt;
    // The limit is 2147483648, one above the largest value, because the sign is applied only after
    // the loop. "-2147483648" thus passes, while "2147483648" gets through the loop and is refused
    // by the range check below.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (qsizetype i = begin; i < text.size(); ++i) {
        const char16_t digit = text.at(i).unicode();
        if (digit < u'0' || digit > u'9') return std::nullopt;
        magnitude = magnitude * 10 + (digit - u'0');
        if (magnitude > kLimit) return std::nullopt;  // out of range, and kept from overflowing
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

void LoadSettings(SettingsFile& ini, TSettings& settings) {
    const QString init = Name(schema::kInit);
    const QString verz = Name(schema::kVerz);
    settings.ProgVersion = ProgVersionText();
    settings.ProgTitel = ini.ReadString(init, Name(schema::kTitel), {});
    settings.ProgCopyright = QStringLiteral("\u00A9 Kelmora developers");
    settings.AktDir = ini.ReadString(verz, Name(schema::kAktDir), {});
    // The same key is read again as bytes, since the text above cannot give back a name that is
    // not UTF-8.
    settings.StartDirectoryBytes = ini.ReadBytes(verz, Name(schema::kAktDir));
    settings.AktMaske = ini.ReadString(verz, Name(schema::kAktMaske), {});
    // The default replaces only text that is no number in range; a stored 0 or negative number is
    // kept.
    settings.SplashZeit = WholeNumber(ini.ReadString(init, Name(schema::kSplashZeit), {}))
                              .value_or(kDefaultSplashTime);
    // If this rewrite throws, the fields above are already filled, but Sprache and the ID texts
    // are not.
    ini.WriteString(init, Name(schema::kVersion), settings.ProgVersion);
    settings.Sprache = ini.ReadString(Name(schema::kLanguage), Name(schema::kLanguage), {});
    // Needs Sprache from the line above, which names the section; n = 1 reads the key ID1.
    for (int n = 1; n <= IdText::Count; ++n) {
        settings.IDText[n] =
            ini.ReadString(settings.Sprache, Name(schema::kIdTextPrefix) + QString::number(n), {});
    }
}

void StoreStartDirectory(const QString& dir, const QString& mask) {
    const QString verz = Name(schema::kVerz);
    SettingsFile ini(Name(kIniName));
    // The directory's own bytes: a name that is not UTF-8 stays as stored.
    ini.WriteStrings({{verz, Name(schema::kAktDir), dir, StartDirectoryPath(dir)},
                      {verz, Name(schema::kAktMaske), mask, std::nullopt}});
}

void StoreLanguage(const QString& languageCode) {
    SettingsFile ini(Name(kIniName));
    ini.WriteString(Name(schema::kLanguage), Name(schema::kLanguage), languageCode);
}
