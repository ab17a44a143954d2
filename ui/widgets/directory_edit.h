#pragma once

// An edit field with a button at its right end that opens the desktop's
// directory chooser; the directory chosen replaces the field's text. While
// typing, the subfolders of what has been typed are offered.

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

class TDirectoryEdit : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kButtonWidth = 23;

    explicit TDirectoryEdit(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);

    // Title of the chooser.
    QString DialogTitle() const;
    void SetDialogTitle(const QString& title);
    // Shown in the chooser above a typed path that has not answered yet.
    void SetDialogWaitNote(const QString& note);

    QLineEdit* Edit() const { return edit_; }
    QToolButton* Button() const { return button_; }

    // Opens the chooser at the field's directory; returns when it is closed.
    // The process's working directory is the same afterwards. A directory that
    // does not answer (a hung mount) is not started in: the home directory
    // instead (see answering_directory.h); a folder typed into the chooser is
    // looked up off the window's thread (answering_file_dialog.h).
    void RunDialog();

  Q_SIGNALS:
    // Every change of the text: each keystroke and a directory chosen.
    void TextChanged(const QString& text);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QLineEdit* edit_;
    QToolButton* button_;
    QString dialogTitle_;
    QString waitNote_;
    bool choosing_ = false;
};
