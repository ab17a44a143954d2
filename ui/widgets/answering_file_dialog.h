#pragma once

// Qt's own file dialog with its name field taken over. Qt looks what is typed
// there up on the window's thread, at each key (to complete it and to enable
// its Save button) and again when it is accepted, so a path on a mount that
// does not answer would freeze the window until the mount answers.
//
// Here the field the user types into is one of ours, in the place of Qt's.
// Qt's field stays out of sight, without focus, and holds only the names Qt
// itself puts there (a file picked in the list, a name selected by the
// program), which are copied into ours. What is typed is looked up only when
// accepted, through the file-system questions (file_system_questions.h):
// until the answer comes the dialog stays open and answers, shows a busy
// cursor and, once the wait is worth a word, a note naming the path; a newer
// accept supersedes the wait, closing the dialog drops it. The answer then
// does what Qt's accept does, in Qt's own words and language: a folder is
// entered (the directory chooser takes it), an existing file is replaced only
// after Qt's question, a missing folder in the chooser is Qt's "Directory not
// found". A folder picked in the save dialog's list is entered on accept, as
// Qt does (its button then reads "Open"), and the name typed is kept.

#include <QFileDialog>
#include <QString>
#include <QTimer>

#include "file_system_questions.h"
#include "platform/path_kind.h"

class QAbstractButton;
class QItemSelectionModel;
class QLabel;
class QLineEdit;

class AnsweringFileDialog : public QFileDialog {
  public:
    enum class Kind { SaveFile, ChooseDirectory };

    explicit AnsweringFileDialog(Kind kind);

    Kind DialogKind() const { return kind_; }

    // Before each opening: the title, the folder to show (one that answers,
    // see answering_directory.h), the name proposed in the field, and the
    // note shown above the path while a typed path keeps silent.
    void Prepare(const QString& title, const QString& folder, const QString& name,
                 const QString& waitNote);

    // The absolute path accepted; empty unless the last opening was accepted.
    QString Chosen() const { return chosen_; }

    // The field the user types into.
    QLineEdit& NameField() const { return *name_; }

  protected:
    void accept() override;
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString TypedPath() const;
    QString PickedFolder() const;
    QItemSelectionModel* ListSelection() const;
    void ClearPick();
    void Answered(const QString& path, PathKind kind);
    void AnsweredPicked(const QString& path, PathKind kind);
    void Take(const QString& path);
    void StopWaiting();
    void KeepAcceptButton();

    Kind kind_;
    QLineEdit* name_;
    QLineEdit* qtName_ = nullptr;
    QAbstractButton* acceptButton_ = nullptr;
    QLabel* note_;
    QString waitNote_;
    QString waiting_;  // the path whose answer is awaited
    QString chosen_;
    QTimer notice_;  // the wait becomes worth a word
    fs_questions::QuestionSlot look_;
};
