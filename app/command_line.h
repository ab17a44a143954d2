#pragma once

// The command line: kelmora [--start] [DIRECTORY [MASK]], --help, --version. Read
// before anything else, so help and version need neither a settings file
// nor a display.

#include <QByteArray>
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
    // The directory's own bytes, which need not be UTF-8 (`directory` then
    // shows replacement characters); empty when only its text is known.
    QByteArray directoryBytes;
    std::optional<QString> mask;
    // The search starts as soon as the main window is shown, as a click on
    // Start would start it.
    bool start = false;
};

// `arguments` as the program got them, its name first. A relative directory
// is taken relative to `workingDirectory`; a directory that does not exist is
// kept as given (made absolute), and the search then finds nothing.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingDirectory);

// The same for main: the arguments and the working directory as the system
// gave their bytes, so that a directory whose name is not UTF-8 keeps them.
CommandLine ParseCommandLine(int argc, char** argv, const QByteArray& workingDirectory);

// argv decoded as file names are.
QStringList ArgumentsOf(int argc, char** argv);

// Exit code when the help or version text could not be written.
inline constexpr int kOutputFailedExitCode = 1;

// Writes the texts of a command line that does not run the program and
// returns the exit code: `exitCode`, or kOutputFailedExitCode with a message
// on standard error when standard output cannot take the text.
int EndWithoutWindow(const CommandLine& commandLine);

// Puts the directory and mask given into AktDir and AktMaske, after IniLesen:
// the main window's fields show them, and the next search start stores them.
void ApplyCommandLine(const CommandLine& commandLine);
