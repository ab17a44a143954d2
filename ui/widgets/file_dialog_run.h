#pragma once

// Shows the program's file dialogs (answering_file_dialog.h) so that the
// window never waits for them.
//
// Qt's dialog lists folders on a helper thread of its own, and destroying the
// dialog waits for that thread; a folder that does not answer (a hung network
// mount, even one that is merely an entry of the folder shown) makes that
// wait last until the mount answers. So a dialog is never destroyed: once
// closed it is sent to an empty folder of the program's own
// (platform/empty_folder.h), and as its helper lists folders one after the
// other, the arrival of that listing shows that the helper has finished all
// it was asked before. Only such a resting dialog is opened again; while none
// of the kind rests, a new one is made, up to four of a kind: a dialog stuck
// on a dead mount holds its thread and its memory until the mount answers,
// and is then reused. Past four, or without that folder (it could not be
// made), a closed dialog is reused as it is: a helper still waiting leaves
// its listings empty, but never holds the window.
//
// Qt also keeps a history of folders in the settings shared by every Qt
// program, which it looks up on the window's thread; the entries that do not
// answer are left out before each opening. As no dialog is destroyed, none
// writes that history back.

#include <QString>

#include "widgets/answering_file_dialog.h"

class QWidget;

struct FileDialogRequest {
    AnsweringFileDialog::Kind kind = AnsweringFileDialog::Kind::SaveFile;
    QString title;
    // Where it opens: a folder that answers (answering_directory.h).
    QString folder;
    // The name proposed in the name field; the chooser proposes none.
    QString name;
    // Shown above a typed path that keeps silent.
    QString waitNote;
};

// Opens the dialog modally over `parent` and returns the absolute path
// accepted, or an empty string when it was cancelled.
QString RunFileDialog(QWidget* parent, const FileDialogRequest& request);
