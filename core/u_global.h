#pragma once

// Program-wide settings and the path their start directory stands for. The
// shared routines that need no widgets have headers of their own (zeit_text.h,
// datei_laenge.h, version_info_lesen.h, prog_version.h); those that do are in
// toolkit_routines.h. Everything here is used on the user-interface thread
// only; nothing is locked.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// --- Settings, filled by IniLesen (toolkit_routines.h) at start -------------
// Their names in the settings file, the load and the stores:
// settings_schema.h.
struct TSettings {
    QString ProgTitel;
    QString ProgVersion;
    QString ProgCopyright;
    std::int32_t ScreenWidth = 0;
    std::int32_t ScreenHeight = 0;
    bool IniMissing = false;
    // The settings file exists but could not be read, or not be rewritten at
    // start; IniLesen has reported it. The main sequence then creates no
    // window and ends with a non-zero exit code (kIniFailedExitCode).
    bool IniFailed = false;
    std::int32_t SplashZeit = 0;
    // Start directory and mask: loaded at start, changed by the main window's
    // fields, stored back at each search start.
    QString AktDir;
    // The bytes AktDir was loaded or given with (the settings file, the
    // command line). They need not be UTF-8: AktDir then shows replacement
    // characters, and StartDirectoryPath gives these bytes back for as long as
    // the directory's text is what they read as.
    QByteArray StartDirectoryBytes;
    QString AktMaske;
    // The information pane is shown; the Datei-Info command toggles it. Not
    // stored in the file.
    bool DateiInfo = true;
    QString Sprache;
    // The twenty interface texts of the current language, IDText[1] ..
    // IDText[20]; IDText[0] is unused so that the numbers read as they do in
    // the settings file. Index by name: IDText[IdText::FilesWord] (id_text.h).
    std::array<QString, 21> IDText;
};

// The one instance; `Settings = {}` puts it back to its state at
// program start.
extern TSettings Settings;

inline constexpr int kIniFailedExitCode = 1;

// The settings file, always opened relative to the current working directory.
inline constexpr char kIniName[] = "kelmora.ini";

// --- The start directory as a path -------------------------------------------

// The path `text` stands for, as searched and stored: StartDirectoryBytes while
// `text` is what they read as (so a directory whose name is not UTF-8 is
// still found and stored as it is), else `text` encoded as file names are.
QByteArray StartDirectoryPath(const QString& text);

// Takes the directory field's `text` as the start directory: AktDir is
// `text` trimmed, and the bytes the directory was given with are trimmed
// alike while `text` is what they read as, so what remains of a name that is
// not UTF-8 keeps its bytes.
void TakeStartDirectory(const QString& text);
