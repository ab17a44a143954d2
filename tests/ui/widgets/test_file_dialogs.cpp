// The save dialog and the directory chooser with their own name field: what
// is typed and accepted ends as Qt's own dialog ends it (a new name is taken,
// an existing file only after Qt's question, a folder is entered or chosen, a
// missing folder in the chooser is Qt's message), and a closed dialog is
// opened again rather than destroyed.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>

#include "widgets/answering_file_dialog.h"
#include "widgets/file_dialog_run.h"

namespace {

using Kind = AnsweringFileDialog::Kind;

// Answers Qt's question (a message box over the dialog) with `button` and
// keeps its text.
class QuestionAnswerer {
  public:
    explicit QuestionAnswerer(QMessageBox::StandardButton button) {
        QObject::connect(&poll_, &QTimer::timeout, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            texts << box->text();
            if (QAbstractButton* answer = box->button(button)) {
                answer->click();
            } else {
                box->reject();
            }
        });
        poll_.start(10);
    }
    QStringList texts;

  private:
    QTimer poll_;
};

// Runs the dialog of `request` and, once it is shown, types `typed` into its
// name field and presses Return. A dialog still open after that (Return was
// answered by staying) gets `then`; the one-line runs end by cancelling it.
struct Outcome {
    QString chosen;
    QString folderAfter;  // the folder the dialog showed once Return was answered
    QString fieldAfter;
    const AnsweringFileDialog* dialog = nullptr;
};

Outcome TypeAndReturn(const FileDialogRequest& request, const QString& typed,
                      const std::function<void(AnsweringFileDialog&)>& then = {}) {
    Outcome outcome;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<AnsweringFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll.stop();
        outcome.dialog = dialog;
        const QPointer<AnsweringFileDialog> open(dialog);
        dialog->NameField().clear();
        QTest::keyClicks(&dialog->NameField(), typed);
        QTest::keyClick(&dialog->NameField(), Qt::Key_Return);
        if (!QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 300) && open) {
            outcome.folderAfter = open->directory().absolutePath();
            outcome.fieldAfter = open->NameField().text();
            if (then) then(*open);
            if (open && open->isVisible()) open->reject();
        }
    });
    poll.start(10);
    outcome.chosen = RunFileDialog(nullptr, request);
    return outcome;
}

class FileDialogs : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("sub folder")));
        QFile existing(Path("existing.txt"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    }
    QString Path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    FileDialogRequest Request(Kind kind) const {
        FileDialogRequest request;
        request.kind = kind;
        request.title = QStringLiteral("Title");
        request.folder = dir_.path();
        request.name = kind == Kind::SaveFile ? QStringLiteral("proposed.txt") : QString();
        return request;
    }

    QTemporaryDir dir_;
};

TEST_F(FileDialogs, SaveTakesWhatQtsDialogTakes) {
    const QString replace =
        QStringLiteral("existing.txt already exists.\nDo you want to replace it?");
    struct Case {
        const char* what;
        QString typed;
        QMessageBox::StandardButton answer;
        QString chosen;
        QStringList questions;
    };
    for (const Case& c : {
             Case{"a new name with blanks",
                  "new list.txt",
                  QMessageBox::No,
                  Path("new list.txt"),
                  {}},
             Case{"a path elsewhere",
                  Path("sub folder/x.csv"),
                  QMessageBox::No,
                  Path("sub folder/x.csv"),
                  {}},
             Case{"a path with ..", "sub folder/../y.txt", QMessageBox::No, Path("y.txt"), {}},
             Case{"an existing file, replaced",
                  "existing.txt",
                  QMessageBox::Yes,
                  Path("existing.txt"),
                  {replace}},
             Case{"an existing file, kept", "existing.txt", QMessageBox::No, {}, {replace}},
         }) {
        const QuestionAnswerer answerer(c.answer);
        const Outcome outcome = TypeAndReturn(Request(Kind::SaveFile), c.typed);
        EXPECT_EQ(outcome.chosen, c.chosen) << c.what;
        EXPECT_EQ(answerer.texts, c.questions) << c.what;
    }
    EXPECT_TRUE(QFile::exists(Path("existing.txt")));
}

TEST_F(FileDialogs, SaveEntersATypedFolderAndTakesTheNameTypedThere) {
    const Outcome outcome =
        TypeAndReturn(Request(Kind::SaveFile), QStringLiteral("sub folder"), [](auto& dialog) {
            QTest::keyClicks(&dialog.NameField(), QStringLiteral("inside.txt"));
            QTest::keyClick(&dialog.NameField(), Qt::Key_Return);
        });
    EXPECT_EQ(outcome.folderAfter, Path("sub folder"));
    EXPECT_EQ(outcome.fieldAfter, QString());
    EXPECT_EQ(outcome.chosen, Path("sub folder/inside.txt"));
}

// A folder clicked in the list and then the accept button (Qt names it
// "Open" then) enters the folder and keeps the proposed name; a name typed
// after the click is taken where the dialog stands.
TEST_F(FileDialogs, SaveEntersAFolderPickedInTheList) {
    const auto pickSubFolder = [this](AnsweringFileDialog& dialog) {
        auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_TRUE(list != nullptr && model != nullptr);
        QModelIndex row;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            row = model->index(Path("sub folder"));
            return row.isValid() && !list->visualRect(row).isEmpty();
        }));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    };
    const auto acceptButton = [](AnsweringFileDialog& dialog) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) return button;
        }
        return static_cast<QAbstractButton*>(nullptr);
    };
    struct Case {
        const char* what;
        QString typedAfterPick;
        QString chosen;
    };
    for (const Case& c : {Case{"nothing typed", {}, Path("sub folder/proposed.txt")},
                          Case{"a name typed", "typed.txt", Path("typed.txt")}}) {
        QString folderAfterButton;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<AnsweringFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            poll.stop();
            const QPointer<AnsweringFileDialog> open(dialog);
            pickSubFolder(*dialog);
            if (!c.typedAfterPick.isEmpty()) {
                dialog->NameField().clear();
                QTest::keyClicks(&dialog->NameField(), c.typedAfterPick);
            }
            acceptButton(*dialog)->click();
            if (!QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 300) && open) {
                folderAfterButton = open->directory().absolutePath();
                QTest::keyClick(&open->NameField(), Qt::Key_Return);
            }
            QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 300);
            if (open && open->isVisible()) open->reject();
        });
        poll.start(10);
        EXPECT_EQ(RunFileDialog(nullptr, Request(Kind::SaveFile)), c.chosen) << c.what;
        if (c.typedAfterPick.isEmpty()) EXPECT_EQ(folderAfterButton, Path("sub folder"));
    }
}

TEST_F(FileDialogs, ChooserTakesFoldersOnlyAndSaysWhenOneIsMissing) {
    const QString missing = QStringLiteral(
        "nothing\nDirectory not found.\nPlease verify the correct directory name was given.");
    struct Case {
        QString typed;
        QString chosen;
        QStringList messages;
    };
    for (const Case& c : {Case{"", dir_.path(), {}}, Case{"sub folder", Path("sub folder"), {}},
                          Case{"nothing", {}, {missing}}, Case{"existing.txt", {}, {}}}) {
        const QuestionAnswerer answerer(QMessageBox::Ok);
        EXPECT_EQ(TypeAndReturn(Request(Kind::ChooseDirectory), c.typed).chosen, c.chosen)
            << c.typed.toStdString();
        EXPECT_EQ(answerer.texts, c.messages) << c.typed.toStdString();
    }
}

// Qt's own words, so they follow its translations: a text that is not Qt's
// to the letter would stay English in German.
TEST(FileDialogTexts, QuestionsAreQtsOwnAndTranslated) {
    QTranslator german;
    if (!german.load(QStringLiteral("qtbase_de"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        GTEST_SKIP() << "Qt's German translations are not installed";
    }
    for (const char* text : {"%1 already exists.\nDo you want to replace it?",
                             "%1\nDirectory not found.\nPlease verify the correct directory name "
                             "was given."}) {
        EXPECT_FALSE(german.translate("QFileDialog", text).isEmpty()) << text;
    }
}

// The dialog of a kind is made once: a closed one has rested in an empty
// folder and opens again with the request's folder and name, nothing of the
// last opening left in its field.
TEST_F(FileDialogs, AClosedDialogIsOpenedAgain) {
    const Outcome first = TypeAndReturn(Request(Kind::SaveFile), QStringLiteral("first.txt"));
    ASSERT_EQ(first.chosen, Path("first.txt"));
    QString field;
    QString folder;
    QTimer poll;
    const AnsweringFileDialog* second = nullptr;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<AnsweringFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll.stop();
        second = dialog;
        field = dialog->NameField().text();
        folder = dialog->directory().absolutePath();
        dialog->reject();
    });
    // The empty folder's listing arrives through the event loop.
    QTest::qWait(200);
    poll.start(10);
    FileDialogRequest request = Request(Kind::SaveFile);
    request.folder = Path("sub folder");
    EXPECT_EQ(RunFileDialog(nullptr, request), QString());
    EXPECT_EQ(second, first.dialog);
    EXPECT_EQ(field, QStringLiteral("proposed.txt"));
    EXPECT_EQ(folder, Path("sub folder"));
}

}  // namespace
