#include "widgets/directory_edit.h"

#include <unistd.h>

#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>
#include <limits>

#include "platform/working_directory.h"
#include "widgets/answering_directory.h"
#include "widgets/file_dialog_run.h"
#include "widgets/folder_completion.h"

TDirectoryEdit::TDirectoryEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
    // No length limit of its own: the file system sets the limit.
    edit_->setMaxLength(std::numeric_limits<int>::max());
    button_->setText(QStringLiteral("…"));
    button_->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(edit_);
    setFocusPolicy(edit_->focusPolicy());
    connect(edit_, &QLineEdit::textChanged, this, &TDirectoryEdit::TextChanged);
    connect(button_, &QToolButton::clicked, this, &TDirectoryEdit::RunDialog);
    SetUpFolderCompletion(*edit_);
}

QString TDirectoryEdit::Text() const { return edit_->text(); }

void TDirectoryEdit::SetText(const QString& text) { edit_->setText(text); }

QString TDirectoryEdit::DialogTitle() const { return dialogTitle_; }

void TDirectoryEdit::SetDialogTitle(const QString& title) { dialogTitle_ = title; }

void TDirectoryEdit::SetDialogWaitNote(const QString& note) { waitNote_ = note; }

void TDirectoryEdit::RunDialog() {
    // The wait for the start directory lets events run: a second click then
    // opens no second chooser.
    if (choosing_) return;
    choosing_ = true;
    const auto done = qScopeGuard([this] { choosing_ = false; });
    // Every settings-file access is relative to the working directory, so a
    // chooser that moved it would make later writes land in another file. It
    // goes back by its bytes: its name as text loses those that are not
    // UTF-8, and may name another folder.
    const QByteArray workingFolder = WorkingDirectoryBytes();
    const QString workingDirectory = QDir::currentPath();
    const QString text = edit_->text();
    const QString start =
        AnsweringDirectory({text.isEmpty() ? workingDirectory : text, QDir::homePath()});

    FileDialogRequest request;
    request.kind = AnsweringFileDialog::Kind::ChooseDirectory;
    request.title = dialogTitle_;
    request.folder = start;
    request.waitNote = waitNote_;
    const QString chosen = RunFileDialog(window(), request);

    if (!chosen.isEmpty()) edit_->setText(QDir::toNativeSeparators(chosen));
    // A working directory removed meanwhile leaves no way back.
    if (!workingFolder.isEmpty() && ::chdir(workingFolder.constData()) != 0) return;
}

void TDirectoryEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int editWidth = qMax(0, width() - kButtonWidth);
    edit_->setGeometry(0, 0, editWidth, height());
    button_->setGeometry(editWidth, 0, kButtonWidth, height());
}
