// Open with… through the real window and dialog, from the keyboard, on a
// desktop of the test's own (tests/CMakeLists.txt sets its folders before the
// process starts, as GIO reads them once): three stand-in applications for
// text files, a viewer (the default), a recorder and a sketcher, write down
// the arguments they are started with. And the type an empty file is given.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <utility>

#include "desktop/desktop_apps.h"
#include "main_window/u_menu.h"
#include "main_window_fixture.h"
#include "popup_menu.h"
#include "results_list/result_list_box.h"

namespace {

using test_support::ChooseByKeys;
using test_support::OpenedPopupMenu;
using test_support::SampleIni;

const QString kViewer = QStringLiteral("Kelmora Stand-in viewer");
const QString kRecorder = QStringLiteral("Kelmora Stand-in recorder");
const QString kSketcher = QStringLiteral("Kelmora Stand-in sketcher");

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
    QString heading;
    QStringList apps;
    QList<int> rowHeights;
    QList<bool> iconDrawn;  // a pixel of the row's icon is not transparent
};

bool Drawn(const QIcon& icon, QSize size) {
    const QImage image = icon.pixmap(size).toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) return true;
        }
    }
    return false;
}

// Waits for the Open with… dialog, notes what it offers, walks down with the
// arrow keys to the row `choose` picks from the names and starts it with
// Return, or cancels with Escape where it picks none (-1), once the dialog is
// the active window and its own event loop runs.
void Answer(DialogSeen& seen, std::function<int(const QStringList& apps)> choose) {
    auto* poll = new QTimer(qApp);
    const int outerLoops = QThread::currentThread()->loopLevel();
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, outerLoops, choose] {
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
        seen.heading = modal->findChild<QLabel*>(QStringLiteral("openWithFile"))->text();
        auto* list = modal->findChild<QListWidget*>(QStringLiteral("openWithApps"));
        for (int row = 0; row < list->count(); ++row) {
            seen.apps << list->item(row)->text();
            seen.rowHeights << list->visualItemRect(list->item(row)).height();
            seen.iconDrawn << Drawn(list->item(row)->icon(), list->iconSize());
        }
        const int chosen = choose(seen.apps);
        if (chosen < 0) {
            QTest::keyClick(list, Qt::Key_Escape);
            return;
        }
        for (int step = 0; step < list->count() && list->currentRow() != chosen; ++step) {
            QTest::keyClick(list, Qt::Key_Down);
        }
        QTest::keyClick(list, Qt::Key_Return);
    });
    poll->start(10);
}

int RecorderRow(const QStringList& apps) { return int(apps.indexOf(kRecorder)); }

class OpenWithDialog : public test_support::MainWindowTest {
  protected:
    OpenWithDialog() : MainWindowTest(SampleIni("/", "*.*")) {}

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

    // Opens the dialog from the context menu of `path`, the list's only line,
    // and answers it by `choose`.
    void OpenWithFromMenu(const QByteArray& path, DialogSeen& seen,
                          std::function<int(const QStringList& apps)> choose) {
        List().Clear();
        AppendNative(path);
        QFile::remove(QFile::decodeName(log_));
        List().SetItemIndex(0);
        List().setFocus();
        Answer(seen, std::move(choose));
        QTest::keyClick(&List(), Qt::Key_Menu);
        QMenu* menu = OpenedPopupMenu();
        ASSERT_NE(menu, nullptr);
        ChooseByKeys(menu, "resultOpenWith");
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.shown; }, 10000));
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
        WriteNative(path, c.content);
        DialogSeen seen;
        ASSERT_NO_FATAL_FAILURE(OpenWithFromMenu(path, seen, RecorderRow));

        EXPECT_FALSE(seen.allShown);
        EXPECT_TRUE(seen.apps.contains(kViewer)) << seen.apps.join(", ").toStdString();
        EXPECT_TRUE(seen.apps.contains(kRecorder));
        EXPECT_EQ(RecordedArguments(), QList<QByteArray>({"recorder", path}));
    }
}

// The dialog said neither which file it opens nor its type, and without Qt's
// SVG icon engine an application whose icon the theme has only as SVG had
// none, so its row was lower than those with an icon. Now it names the file
// and its type, every row is as high as the others, whether its application
// has no icon (the viewer), one by its path (the recorder's PNG) or one of
// the theme that exists only as SVG (the sketcher), and both icons are drawn.
TEST_F(OpenWithDialog, NamesTheFileAndDrawsEvenRowsWithOrWithoutIcons) {
    // The desktop's icon theme, which the offscreen platform does not give.
    QIcon::setThemeSearchPaths({QFile::decodeName(qgetenv("XDG_DATA_HOME")) + "/icons"});
    QIcon::setThemeName(QStringLiteral("kelmora-stand-in"));
    const QByteArray path = QFile::encodeName(cwd_.Path()) + "/notes.txt";
    WriteNative(path, "text\n");
    DialogSeen seen;
    ASSERT_NO_FATAL_FAILURE(OpenWithFromMenu(path, seen, [](const QStringList&) { return -1; }));

    // In the fixture's language, German; the type as the locale (C) names it.
    EXPECT_EQ(seen.heading, "notes.txt (plain text document) \u00F6ffnen mit:");
    const auto row = [&seen](const QString& app) { return int(seen.apps.indexOf(app)); };
    const int viewer = row(kViewer), recorder = row(kRecorder), sketcher = row(kSketcher);
    ASSERT_TRUE(viewer >= 0 && recorder >= 0 && sketcher >= 0)
        << seen.apps.join(", ").toStdString();
    EXPECT_FALSE(seen.iconDrawn.at(viewer));
    EXPECT_TRUE(seen.iconDrawn.at(recorder));
    EXPECT_TRUE(seen.iconDrawn.at(sketcher)) << "no SVG icon engine (libqt6svg6)?";
    for (int i = 0; i < seen.rowHeights.size(); ++i) {
        EXPECT_EQ(seen.rowHeights.at(i), seen.rowHeights.at(viewer))
            << seen.apps.at(i).toStdString();
    }
    EXPECT_GE(seen.rowHeights.at(viewer), 24);  // an icon fits
}

// A chosen application was forgotten: the next time the same one led the
// list. Now the choice is recorded as the desktop's own choosers record it,
// and the application chosen second leads the list for that type next time.
TEST_F(OpenWithDialog, ChoiceLeadsTheListNextTime) {
    const QByteArray path = QFile::encodeName(cwd_.Path()) + "/notes.txt";
    WriteNative(path, "text\n");
    DialogSeen first;
    ASSERT_NO_FATAL_FAILURE(OpenWithFromMenu(path, first, [](const QStringList&) { return 1; }));
    ASSERT_GE(first.apps.size(), 2);
    const QString chosen = first.apps.at(1);
    ASSERT_TRUE(chosen.startsWith(QLatin1String("Kelmora Stand-in "))) << chosen.toStdString();
    ASSERT_EQ(RecordedArguments().size(), 2);  // started with the file

    DialogSeen again;
    ASSERT_NO_FATAL_FAILURE(OpenWithFromMenu(path, again, [](const QStringList&) { return -1; }));
    ASSERT_GE(again.apps.size(), 2);
    EXPECT_EQ(again.apps.at(0), chosen);
    EXPECT_EQ(again.apps.at(1), first.apps.at(0));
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
