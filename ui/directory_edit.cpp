/*
 * Joins a line edit and a button into one directory field. Typed text and a folder picked in the
 * chooser both end up in the line edit, whose textChanged is forwarded as TextChanged, so
 * listeners need only one signal. The two children are placed by hand on each resize.
 */
#include "directory_edit.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QToolButton>
#include <limits>

#include "folder_completion.h"

TDirectoryEdit::TDirectoryEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
    // No length limit of its own: the file system sets the limit.
    edit_->setMaxLength(std::numeric_limits<int>::max());
    button_->setText(QStringLiteral("…"));
    // The button takes no focus by click or Tab, and the proxy hands the field's own focus to the
    // line edit, so the pair is one stop in the tab order.
    button_->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(edit_);
    setFocusPolicy(edit_->focusPolicy());
    connect(edit_, &QLineEdit::textChanged, this, &TDirectoryEdit::TextChanged);
    connect(button_, &QToolButton::clicked, this, &TDirectoryEdit::RunDialog);
    FolderCompletionEinrichten(*edit_);
}

QString TDirectoryEdit::Text() const { return edit_->text(); }

void TDirectoryEdit::SetText(const QString& text) { edit_->setText(text); }

QString TDirectoryEdit::DialogTitle() const { return dialogTitle_; }

void TDirectoryEdit::SetDialogTitle(const QString& title) { dialogTitle_ = title; }

void TDirectoryEdit::RunDialog() {
    // Every settings-file access is relative to the working directory, so a
    // chooser that moved it would make later writes land in another file.
    const QString workingDirectory = QDir::currentPath();

    QFileDialog dialog(window(), dialogTitle_, edit_->text());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();

    // Put back before setText, because that emits TextChanged and its listeners run at once.
    QDir::setCurrent(workingDirectory);
    if (chosen) edit_->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

void TDirectoryEdit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // When the field is narrower than the button, the line edit gets width 0 and not a negative
    // one.
    const int editWidth = qMax(0, width() - kButtonWidth);
    edit_->setGeometry(0, 0, editWidth, height());
    button_->setGeometry(editWidth, 0, kButtonWidth, height());
}
