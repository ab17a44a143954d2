/*
 * Answers modal boxes in place of a user, through the dialog hook in toolkit. While a catcher
 * lives, its hook runs Catch, which stores a snapshot of the box and queues the click that ends
 * it; the text lists are filtered from those snapshots later. The watchdog sets the same hook, so
 * a catcher created after it displaces it until destroyed.
 */
#include "message_box_catcher.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTextDocument>
#include <QTimer>

namespace {

QStringList ButtonTexts(const QMessageBox& box) {
    QStringList texts;
    for (const QAbstractButton* button : box.buttons()) texts.append(button->text());
    return texts;
}

bool ShowsRichText(const QMessageBox& box) {
    return box.textFormat() == Qt::RichText ||
           (box.textFormat() == Qt::AutoText && Qt::mightBeRichText(box.text()));
}

}  // namespace

// The hook captures this, so nested catchers must be destroyed in reverse order of creation;
// otherwise a hook pointing to a destroyed catcher could be put back.
MessageBoxCatcher::MessageBoxCatcher(ErrorAnswer errorAnswer)
    : errorAnswer_(errorAnswer),
      previous_(toolkit::SetDialogHook(
          [this](QMessageBox& box, toolkit::DialogKind kind) { Catch(box, kind); })) {}

MessageBoxCatcher::~MessageBoxCatcher() { toolkit::SetDialogHook(std::move(previous_)); }

QStringList MessageBoxCatcher::MessageTexts() const {
    return TextsOf(toolkit::DialogKind::Message);
}

QStringList MessageBoxCatcher::ErrorTexts() const {
    return TextsOf(toolkit::DialogKind::UnhandledError);
}

void MessageBoxCatcher::SetInspector(
    std::function<void(QMessageBox&, toolkit::DialogKind)> inspect) {
    inspect_ = std::move(inspect);
}

void MessageBoxCatcher::Catch(QMessageBox& box, toolkit::DialogKind kind) {
    boxes_.push_back(Box{kind, box.windowTitle(), box.text(), box.icon(), ButtonTexts(box),
                         ShowsRichText(box), std::chrono::steady_clock::now()});
    // Only an error dialog under EndProgram gets Abort; a plain message gets Ok even then.
    const QMessageBox::StandardButton answer =
        kind == toolkit::DialogKind::UnhandledError && errorAnswer_ == ErrorAnswer::EndProgram
            ? QMessageBox::Abort
            : QMessageBox::Ok;
    // The box's own modal loop is not running yet; a zero timer fires inside
    // it. Bound to the box, it dies with a box that never ran its loop.
    QTimer::singleShot(0, &box, [this, &box, kind, answer] {
        // The inspector comes first because the click closes the box.
        if (inspect_) inspect_(box, kind);
        if (QAbstractButton* button = box.button(answer)) button->click();
    });
}

QStringList MessageBoxCatcher::TextsOf(toolkit::DialogKind kind) const {
    QStringList texts;
    for (const Box& box : boxes_) {
        if (box.kind == kind) texts.append(box.text);
    }
    return texts;
}

void InstallUnansweredBoxWatchdog() {
    toolkit::SetDialogHook([](QMessageBox& box, toolkit::DialogKind) {
        QTimer::singleShot(std::chrono::seconds(10), &box, [&box] {
            // A box already closed but not yet destroyed must not fail the test.
            if (!box.isVisible()) return;
            ADD_FAILURE() << "A box nobody dismissed: " << box.text().toStdString();
            box.button(QMessageBox::Ok)->click();
        });
    });
}
