#pragma once

// Program-wide state and the shared routines. Everything here is used on the
// user-interface thread only; nothing is locked.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// --- Global state, filled by IniLesen ---------------------------------------
extern QString ProgTitel;
extern QString ProgVersion;
extern QString ProgCopyright;
extern std::int32_t ScreenWidth;
extern std::int32_t ScreenHeight;
extern bool IniMissing;
// The settings file exists but could not be read, or not be rewritten at
// start; IniLesen has reported it. The main sequence then creates no window
// and ends with a non-zero exit code (kIniFehlerExitCode).
extern bool IniFehler;
inline constexpr int kIniFehlerExitCode = 1;
extern std::int32_t SplashZeit;
extern QString AktDir;
extern QString AktMaske;
extern bool Abbruch;
extern bool DateiInfo;
extern QString Sprache;
// The twenty interface texts of the current language, IDText[1] .. IDText[20];
// IDText[0] is unused so that the numbers read as they do in the settings file.
extern std::array<QString, 21> IDText;

// The settings file, always opened relative to the current working directory.
inline constexpr char kIniName[] = "kelmora.ini";

// Loads the settings file into the global state and writes Init/Version back.
// A missing file is reported and sets IniMissing; one that cannot be read or
// rewritten is reported and sets IniFehler. Called once by the main sequence
// before any window exists.
void IniLesen();

// --- Shared routines -----------------------------------------------------------

// Ten version strings of a Windows executable image at `dateiName` (native
// path bytes). On any failure before a string table is chosen the outputs keep
// what the caller passed in.
void VersionInfoLesen(const QByteArray& dateiName, QString& CompanyName, QString& FileDescription,
                      QString& InternalName, QString& LegalCopyright, QString& OriginalFilename,
                      QString& ProductName, QString& ProductVersion, QString& FileVersion,
                      QString& LegalTrademarks, QString& Comments);

// "A.B.C Build D" of this program's own version.
QString ProgVersionLesen();
// ProgVersion as shown and stored: ProgVersionLesen and " / 64-Bit".
QString ProgVersionText();

// A tone of `frequenz` hertz for `dauer` milliseconds; events keep running.
void Signalton(std::uint16_t frequenz, std::uint32_t dauer);

// Lets events run for `millisekunden` or until the application terminates.
bool Warten(std::uint32_t millisekunden);

// Elapsed time as "minutes:seconds:tenths"; `zeitspanne` is in days.
QString ZeitText(double zeitspanne);

// A message box of up to three lines, optionally after the signal tone.
void Meldung(bool ton, const QString& zeile1, const QString& zeile2, const QString& zeile3);

// Size in bytes of the entry at `dateiName` (native path bytes, links not
// followed); 0 for hidden, system and directory entries and missing paths.
std::int64_t DateiLaenge(const QByteArray& dateiName);

// The current local date-time as days since 30 December 1899.
double JetztLokal();
