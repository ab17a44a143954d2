#pragma once

// Catches the message boxes and error dialogs shown while it lives (see
// toolkit::SetDialogHook): records what each one showed, read off the real
// QMessageBox, and dismisses it from inside its own modal loop, so code that
// reports through a box can run in a test without a user.
//
//   MessageBoxCatcher catcher;
//   Meldung(false, "a", "", "c");
//   EXPECT_EQ(catcher.MessageTexts(), QStringList{"a\n\nc"});
//
// Error dialogs are answered "Continue" unless asked otherwise; after an
// answer "End program" the test must call toolkit::ResetTerminationForTests().
// The hook that was set before comes back on destruction.

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <vector>

#include "toolkit.h"

class MessageBoxCatcher {
  public:
    enum class ErrorAnswer { Continue, EndProgram };

    struct Box {
        toolkit::DialogKind kind;
        QString caption;
        QString text;  // line breaks as shown, i.e. "\n"
        QMessageBox::Icon icon;
        QStringList buttons;  // button texts
        bool rich;            // text shown as rich text
        std::chrono::steady_clock::time_point shownAt;
    };

    explicit MessageBoxCatcher(ErrorAnswer errorAnswer = ErrorAnswer::Continue);
    ~MessageBoxCatcher();
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

    const std::vector<Box>& Boxes() const { return boxes_; }
    QStringList MessageTexts() const;  // plain message boxes, in order
    QStringList ErrorTexts() const;    // error dialogs, in order

    // Runs `inspect` on each live box before it is dismissed (for checks the
    // record does not hold, or to act while the box is open).
    void SetInspector(std::function<void(QMessageBox&, toolkit::DialogKind)> inspect);

  private:
    void Catch(QMessageBox& box, toolkit::DialogKind kind);
    QStringList TextsOf(toolkit::DialogKind kind) const;

    ErrorAnswer errorAnswer_;
    std::vector<Box> boxes_;
    std::function<void(QMessageBox&, toolkit::DialogKind)> inspect_;
    toolkit::DialogHook previous_;
};

// Installed by the test main: a box that nobody dismisses within a few seconds
// fails the running test and is dismissed ("Continue" for an error dialog), so
// a forgotten box costs a failure instead of a hanging test binary.
void InstallUnansweredBoxWatchdog();
