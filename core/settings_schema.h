#pragma once

// The settings file's schema: every section and key name of kelmora.ini,
// spelled only here, with the load of TSettings at start and the two
// stores the windows make. Each function works on the file for one access and
// throws what SettingsFile throws (SettingsFileError, std::invalid_argument); the
// callers report it. User-interface thread only.
//
//   [Init]      Titel -> ProgTitel, SC -> SplashZeit, Version <- ProgVersion
//   [Verz]      AktDir -> AktDir and StartDirectoryBytes, AktMaske -> AktMaske
//   [Language]  Language -> Sprache
//   [<Sprache>] ID1 .. ID20 -> IDText (numbered by IdText, id_text.h)

#include <QString>

class SettingsFile;
struct TSettings;

namespace schema {
inline constexpr char kInit[] = "Init";
inline constexpr char kTitel[] = "Titel";
inline constexpr char kSplashZeit[] = "SC";
inline constexpr char kVersion[] = "Version";
inline constexpr char kVerz[] = "Verz";
inline constexpr char kAktDir[] = "AktDir";
inline constexpr char kAktMaske[] = "AktMaske";
// Section and key share the name.
inline constexpr char kLanguage[] = "Language";
// Followed by the number in decimal, in the section the language code names.
inline constexpr char kIdTextPrefix[] = "ID";
}  // namespace schema

// Fills `settings` from `ini` (every stored value, the program's version
// and copyright; not the screen size) and writes Init/Version after the reads
// of Verz and SC. A missing key reads as empty; SC that is no whole number in
// the signed 32-bit range as the standard splash time.
void LoadSettings(SettingsFile& ini, TSettings& settings);

// Directory and mask into Verz in one rewrite, so that no kill can store one
// without the other; the directory as StartDirectoryPath gives it.
void StoreStartDirectory(const QString& dir, const QString& mask);

// The language code into Language/Language; read at the next start.
void StoreLanguage(const QString& languageCode);
