#pragma once

// The command line: kelmora [--start] [DIRECTORY [MASK]], --help, --version. Read
// before anything else, so help and version need neither a settings file
// nor a display.

#include <QString>
#include <QStringList>
#include <optional>

struct CommandLine {
    // False: write the two texts and end with `exitCode`, before any window
    // exists and without reading the settings file.
    bool run = true;
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
    std::optional<QString> directory;  // absolute
    std::optional<QString> mask;
    // The search starts as soon as the main window is shown, as a click on
    // Start would start it.
    bool start = false;
};

// `arguments` as the program got them, its name first. A relative directory
// is taken relative to `workingDirectory`; a directory that does not exist is
// kept as given (made absolute), and the search then finds nothing.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingDirectory);

// argv decoded as file names are.
QStringList ArgumentsOf(int argc, char** argv);

// Puts the directory and mask given into AktDir and AktMaske, after IniLesen:
// the main window's fields show them, and the next search start stores them.
void ApplyCommandLine(const CommandLine& commandLine);
