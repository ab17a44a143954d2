#pragma once

// What the user is told when a file or folder handed to the desktop could not
// be shown or opened: in the language it is handed, with the path and what
// could not be started.

#include <QString>

struct InterfaceTexts;

enum class OpenFailure {
    NotStarted,      // the opener program could not be run at all
    Failed,          // the opener ended with a status other than 0
    NoProgram,       // no program is set up for the file's type
    NoFolderOpener,  // no program is set up for folders
    NoFileManager,   // folders would open in Kelmora itself
};

// `target` is the path as shown; `status` counts only for Failed, `type` (the
// file type's name as the desktop gives it) only for NoProgram.
QString OpenFailureText(const InterfaceTexts& language, const QString& target, OpenFailure failure,
                        int status = 0, const QString& type = {});

// Shows that text in a message box.
void ReportOpenFailure(const InterfaceTexts& language, const QString& target, OpenFailure failure,
                       int status = 0, const QString& type = {});
