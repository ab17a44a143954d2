// Open with… through the real window and dialog, from the keyboard, on a
// desktop of the test's own (tests/CMakeLists.txt sets its folders before the
// process starts, as GIO reads them once): two stand-in applications for text
// files, a viewer (the default) and a recorder, write down the arguments they
// are started with. And the type an empty file is given.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "desktop/desktop_apps.h"
#include "main_window/u_menu.h"
#include "main_window_fixture.h"
#include "popup_menu.h"
#include "results_list/result_list_box.h"

namespace {

using test_support::BeispielIni;
using test_support::ChooseByKeys;
using test_support::OpenedPopupMenu;

const QString kViewer = QStringLiteral("Kelmora Stand-in viewer");
const QString kRecorder = QStringLiteral("Kelmora Stand-in recorder");

void WriteNative(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    EXPECT_EQ(::write(fd, content.constData(), std::size_t(content.size())), content.size());
    ::close(fd);
}

// What the dialog showed before it was answered.
struct DialogSeen {
    bool shown = false;
    bool allShown = true;
    QStringList apps;
};

// Waits for the Open with… dialog, notes what it offers, walks down to the
// recorder with the arrow keys and starts it with Return, once the dialog is
// the active window and its own event loop runs.
void AnswerWithRecorder(DialogSeen& seen) {
    auto* poll = new QTimer(qApp);
    const int outerLoops = QThread::currentThread()->loopLevel();
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, outerLoops] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal->objectName() != QLatin1String("openWithDialog") ||
            QThread::currentThread()->loopLevel() <= outerLoops) {
            return;
        }
        // Keys go to the active window's shortcuts first, as from a user.
        if (QApplication::activeWindow() != modal) {
            modal->activateWindow();
            return;
        }
        poll->deleteLater();
        poll->stop();
        seen.shown = true;
        seen.allShown = modal->findChild<QCheckBox*>(QStringLiteral("openWithAll"))->isChecked();
        auto* list = modal->findChild<QListWidget*>(QStringLiteral("openWithApps"));
        for (int row = 0; row < list->count(); ++row) seen.apps << list->item(row)->text();
        for (int step = 0; step < list->count() && list->currentItem()->text() != kRecorder;
             ++step) {
            QTest::keyClick(list, Qt::Key_Down);
        }
        QTest::keyClick(list, Qt::Key_Return);
    });
    poll->start(10);
}

class OpenWithDialog : public test_support::MainWindowTest {
  protected:
    OpenWithDialog() : MainWindowTest(BeispielIni("/", "*.*")) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        log_ = QFile::encodeName(cwd_.FilePath(QStringLiteral("argv.log")));
        qputenv("KELMORA_ARGV_LOG", log_);
    }

    // The recorded arguments, or nothing when no application wrote any.
    QList<QByteArray> RecordedArguments() const {
        if (!QTest::qWaitFor([this] { return QFile::exists(QFile::decodeName(log_)); }, 10000)) {
            return {};
        }
        QFile file(QFile::decodeName(log_));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QList<QByteArray> arguments = file.readAll().split('\0');
        arguments.removeLast();  // after the last NUL
        return arguments;
    }

    QByteArray log_;
};

// The file reaches the chosen application as one argument, byte for byte,
// whatever its name holds; nothing passes through a shell. An empty text file
// is offered the text applications like any other.
TEST_F(OpenWithDialog, ChosenApplicationGetsTheFileAsOneArgument) {
    struct Case {
        const char* label;
        QByteArray name;
        QByteArray content;
    };
    const Case cases[] = {
        {"blanks", "two  blanks .txt", "text\n"},
        {"quotes and shell characters", "it's \"quoted\" \\ $HOME `id` %f.txt", "text\n"},
        {"leading dash", "-leading dash.txt", "text\n"},
        {"not UTF-8", "caf\xE9.txt", "text\n"},
        {"empty", "notes.txt", ""},
    };
    const QByteArray dir = QFile::encodeName(cwd_.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray path = dir + "/" + c.name;
        List().Clear();
        AppendNative(path);
        WriteNative(path, c.content);
        QFile::remove(QFile::decodeName(log_));
        List().SetItemIndex(0);
        List().setFocus();

        DialogSeen seen;
        AnswerWithRecorder(seen);
        QTest::keyClick(&List(), Qt::Key_Menu);
        QMenu* menu = OpenedPopupMenu();
        ASSERT_NE(menu, nullptr);
        ChooseByKeys(menu, "resultOpenWith");
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.shown; }, 10000));

        EXPECT_FALSE(seen.allShown);
        ASSERT_GE(seen.apps.size(), 2) << seen.apps.join(", ").toStdString();
        EXPECT_EQ(seen.apps.at(0), kViewer);
        EXPECT_TRUE(seen.apps.contains(kRecorder));
        EXPECT_EQ(RecordedArguments(), QList<QByteArray>({"recorder", path}));
    }
}

// GIO names an empty file by its missing content ("application/x-zerosize"
// or "text/plain", by version); its name decides instead.
TEST(MimeTypeOf, EmptyFileTakesItsTypeFromItsName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QByteArray content;
        QByteArray type;
    };
    const Case cases[] = {
        {"notes.txt", "", "text/plain"},
        {"picture.png", "", "image/png"},
        {"written", "plain words\n", "text/plain"},  // by content: the name tells nothing
    };
    for (const Case& c : cases) {
        const QByteArray path = QFile::encodeName(dir.filePath(QLatin1String(c.name)));
        WriteNative(path, c.content);
        EXPECT_EQ(MimeTypeOf(path), c.type) << c.name;
    }
}

}  // namespace
