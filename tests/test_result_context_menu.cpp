// What the results list offers beyond the double click, driven through the
// real window: the context menu (right click, Menu key, Shift+F10) and its
// items, Ctrl+C and Ctrl+Enter, dragging a line out, and saving the list.
// Opening and the file manager are caught by the folder-opener hook; with no
// session bus the file manager is never asked, so Show in file manager opens
// the folder through the same hook.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextEdit>
#include <memory>

#include "file_manager.h"
#include "main_window_fixture.h"
#include "message_box_catcher.h"
#include "result_list_box.h"
#include "result_list_save.h"
#include "result_mime.h"
#include "u_global.h"
#include "u_menu.h"

namespace {

using test_support::BeispielIni;

// Bytes that are not UTF-8, a blank and a percent sign.
const QByteArray kOddName = "caf\xE9 50%.txt";

class ResultContextMenu : public test_support::MainWindowTest,
                          public testing::WithParamInterface<const char*> {
  protected:
    ResultContextMenu() : MainWindowTest(BeispielIni("/", "*.*", "3000", GetParam())) {}

    static void SetUpTestSuite() {
        // Read once, at the program's first use of the bus: no file manager
        // on the machine can be reached.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelmora-test-bus");
    }

    void SetUp() override {
        previousOpener_ =
            file_manager::SetFolderOpener([this](const QUrl& url) { opened_ << url.toEncoded(); });
        Einstellungen.DateiInfo = true;
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        dir_ = QFile::encodeName(cwd_.Path());
        odd_ = dir_ + "/sub dir/" + kOddName;
        plain_ = dir_ + "/sub dir/plain.txt";
        AppendNative(odd_);
        AppendNative(plain_);
        List().Add(QStringLiteral(" "));
        form_->LB_Ergebnisse->setFocus();
    }

    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        form_.reset();
        file_manager::SetFolderOpener(previousOpener_);
    }

    QPoint RowCentre(int row) const {
        return List().visualRect(List().model()->index(row, 0)).center();
    }

    QMenu* RightClick(int row) {
        // What the platform sends on a right press (QTest sends none).
        const QPoint at = RowCentre(row);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, List().viewport()->mapToGlobal(at));
        QApplication::sendEvent(List().viewport(), &request);
        return OpenMenu();
    }

    static QMenu* OpenMenu() {
        if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000)) {
            return nullptr;
        }
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static QStringList Items(QMenu* menu) {
        QStringList items;
        for (QAction* action : menu->actions()) {
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return items;
    }

    // Clicks the item as a user does; the menu closes.
    static void Choose(QMenu* menu, const char* name) {
        auto* item = menu->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }

    static QByteArray Uri(const QByteArray& path) {
        return "file://" + path.toPercentEncoding("/");
    }

    QByteArray dir_, odd_, plain_;
    QList<QByteArray> opened_;
    file_manager::FolderOpener previousOpener_;
};

INSTANTIATE_TEST_SUITE_P(Languages, ResultContextMenu, testing::Values("DEU", "ENG", "FRA"));

TEST_P(ResultContextMenu, ItemsOnAFileLineAndOnASeparator) {
    const bool deutsch = QLatin1String(GetParam()) == QLatin1String("DEU");
    List().SetItemIndex(0);
    QMenu* menu = RightClick(1);
    ASSERT_NE(menu, nullptr);
    // The line under the mouse became the selection, and the pane followed.
    EXPECT_EQ(List().ItemIndex(), 1);
    EXPECT_EQ(PaneHeading(), "plain.txt");
    EXPECT_EQ(Items(menu),
              deutsch ? QStringList({"Öffnen", "Im Dateimanager zeigen", "-", "Pfad kopieren",
                                     "Namen kopieren", "Ordnerpfad kopieren", "-",
                                     "Liste speichern unter…"})
                      : QStringList({"Open", "Show in file manager", "-", "Copy path", "Copy name",
                                     "Copy folder path", "-", "Save list as…"}));
    ASSERT_NE(menu->defaultAction(), nullptr);
    EXPECT_EQ(menu->defaultAction()->objectName(), "resultOpen");
    menu->close();

    // The separator line: nothing that acts on a file.
    menu = RightClick(2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(List().ItemIndex(), 2);
    EXPECT_EQ(Items(menu), QStringList({deutsch ? "Liste speichern unter…" : "Save list as…"}));
    menu->close();

    // The menus of the window keep their items.
    EXPECT_EQ(form_->Men_Datei->actions().size(), 1);
    EXPECT_EQ(form_->Men_Ansicht->actions().size(), 3);
}

TEST_P(ResultContextMenu, KeysOpenTheMenuForTheSelectedLine) {
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        List().SetItemIndex(0);
        QTest::keyClick(&List(), key, modifiers);
        QMenu* menu = OpenMenu();
        ASSERT_NE(menu, nullptr) << key;
        EXPECT_EQ(menu->actions().size(), 8);
        menu->close();
    }
    // Without a selection only the list can be saved.
    List().SetItemIndex(-1);
    QTest::keyClick(&List(), Qt::Key_Menu);
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 1);
    menu->close();
}

TEST_P(ResultContextMenu, OpenHandsTheFileToTheDesktopAndShowUsesTheFileManager) {
    Choose(RightClick(0), "resultOpen");
    Choose(RightClick(0), "resultShowInFileManager");
    // Ctrl+Enter opens, Enter keeps showing the file in the file manager.
    List().SetItemIndex(0);
    QTest::keyClick(&List(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&List(), Qt::Key_Return);
    const QByteArray file = Uri(odd_);
    const QByteArray folder = Uri(dir_ + "/sub dir/");
    EXPECT_EQ(opened_, QList<QByteArray>({file, folder, file, folder}));
    EXPECT_EQ(file, "file://" + dir_.toPercentEncoding("/") + "/sub%20dir/caf%E9%2050%25.txt");
}

TEST_P(ResultContextMenu, OpeningAFileThatIsGoneOnlySaysSo) {
    ASSERT_EQ(::unlink(odd_.constData()), 0);
    MessageBoxCatcher catcher;
    Choose(RightClick(0), "resultOpen");
    QTest::keyClick(&List(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    const QString message = (QLatin1String(GetParam()) == QLatin1String("DEU")
                                 ? QStringLiteral("Die Datei gibt es nicht mehr:\n")
                                 : QStringLiteral("The file no longer exists:\n")) +
                            QFile::decodeName(odd_);
    EXPECT_EQ(catcher.MessageTexts(), QStringList({message, message}));
    EXPECT_TRUE(opened_.isEmpty());
}

TEST_P(ResultContextMenu, CopiesPathNameAndFolderWithTheExactBytes) {
    struct Case {
        int row;
        const char* item;
        QString text;
        QByteArray uriList;  // empty: none offered
    };
    const QString dir = QFile::decodeName(dir_);
    const std::vector<Case> cases = {
        {0, "resultCopyPath", dir + QString::fromUtf8("/sub dir/caf\uFFFD 50%.txt"),
         Uri(odd_) + "\r\n"},
        {0, "resultCopyName", QString::fromUtf8("caf\uFFFD 50%.txt"), Uri(odd_) + "\r\n"},
        {0, "resultCopyFolder", dir + "/sub dir", Uri(dir_ + "/sub dir") + "\r\n"},
        {1, "resultCopyPath", dir + "/sub dir/plain.txt", {}},
        {1, "resultCopyName", "plain.txt", {}},
        {1, "resultCopyFolder", dir + "/sub dir", {}},
    };
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Case& c : cases) {
        clipboard->clear();
        Choose(RightClick(c.row), c.item);
        const QMimeData* data = clipboard->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->text(), c.text) << c.item;
        EXPECT_EQ(data->data(QStringLiteral("text/uri-list")), c.uriList) << c.item;
    }

    // Ctrl+C copies the selected path; on the separator line it copies nothing.
    clipboard->clear();
    List().SetItemIndex(0);
    QTest::keyClick(&List(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->mimeData()->data(QStringLiteral("text/uri-list")), Uri(odd_) + "\r\n");
    EXPECT_EQ(clipboard->text(), cases[0].text);
    List().SetItemIndex(2);
    QTest::keyClick(&List(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), cases[0].text);
}

// What a drag carried.
struct DragSeen {
    bool started = false;
    QByteArray uriList;
    QString text;
    Qt::DropActions actions;
};

TEST_P(ResultContextMenu, DraggingALineCarriesItsFileAndASeparatorStartsNothing) {
    // Presses on the line and moves past the drag distance, as a user does.
    // Offscreen no button is down for the platform, so the drag ends at once;
    // the drag object stays until events run again, and tells what it carried.
    auto dragFrom = [this](int row) {
        List().SetItemIndex(row);
        const QPoint from = RowCentre(row);
        QTest::mousePress(List().viewport(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step) {
            const QPoint to = from + QPoint(step * 10, 0);
            QMouseEvent move(QEvent::MouseMove, to, List().viewport()->mapToGlobal(to),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(List().viewport(), &move);
        }
        DragSeen seen;
        if (const auto drags = List().findChildren<QDrag*>(); !drags.isEmpty()) {
            seen.started = true;
            seen.uriList = drags.first()->mimeData()->data(QStringLiteral("text/uri-list"));
            seen.text = drags.first()->mimeData()->text();
            seen.actions = drags.first()->supportedActions();
        }
        QTest::mouseRelease(List().viewport(), Qt::LeftButton, {}, from + QPoint(40, 0));
        QTest::qWait(10);
        return seen;
    };

    const DragSeen file = dragFrom(0);
    EXPECT_TRUE(file.started);
    EXPECT_EQ(file.uriList, Uri(odd_) + "\r\n");
    EXPECT_EQ(file.text, QFile::decodeName(odd_));
    EXPECT_EQ(file.actions, Qt::CopyAction);
    EXPECT_EQ(List().ItemIndex(), 0);

    EXPECT_FALSE(dragFrom(2).started);
    EXPECT_EQ(List().selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_P(ResultContextMenu, SavedListHoldsEveryFileLineAsItsBytes) {
    List().Add(QStringLiteral("/second/search.txt"));
    List().Add(QStringLiteral(" "));
    const QString target = cwd_.FilePath(QStringLiteral("saved.txt"));
    ASSERT_TRUE(cwd_.Write(QStringLiteral("saved.txt"), "old content that is longer\n"));
    QString title;
    const SaveNameChooser previous =
        SetSaveNameChooser([&](QWidget*, const QString& asked, const QString&) {
            title = asked;
            return target;
        });
    MessageBoxCatcher catcher;
    Choose(RightClick(2), "resultSaveList");  // offered on the separator line too
    SetSaveNameChooser(previous);

    EXPECT_EQ(cwd_.Read(QStringLiteral("saved.txt")),
              odd_ + "\n" + plain_ + "\n/second/search.txt\n");
    EXPECT_EQ(title, QLatin1String(GetParam()) == QLatin1String("DEU")
                         ? QStringLiteral("Liste speichern unter")
                         : QStringLiteral("Save list as"));
    EXPECT_TRUE(catcher.MessageTexts().isEmpty());
    EXPECT_EQ(List().Count(), 5);
}

// A save that cannot be done must say why and lose nothing: the list stays,
// what stood at the target stays, no temporary file is left. Both cases fail
// for root as well, so they hold when the tests run with every permission.
TEST_P(ResultContextMenu, SaveFailureIsReportedAndNothingIsLost) {
    ASSERT_TRUE(cwd_.Write(QStringLiteral("a file"), "kept"));
    ASSERT_TRUE(cwd_.Write(QStringLiteral("a folder/inside"), "kept too"));
    // Replaced by a regular file before (after the dialog's "Replace?").
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(cwd_.FilePath(QStringLiteral("a pipe"))).constData(), 0644), 0);
    struct Case {
        QString target;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {cwd_.FilePath(QStringLiteral("a file/list.txt")), "Not a directory"},
        {cwd_.FilePath(QStringLiteral("a folder")), "Is a directory"},
        {cwd_.FilePath(QStringLiteral("a pipe")),
         "It is a named pipe (FIFO), not a regular file; it is left as it is."},
    };
    const QString heading = QLatin1String(GetParam()) == QLatin1String("DEU")
                                ? QStringLiteral("Die Liste konnte nicht gespeichert werden:")
                                : QStringLiteral("The list could not be saved:");
    for (const Case& c : cases) {
        const SaveNameChooser previous =
            SetSaveNameChooser([&c](QWidget*, const QString&, const QString&) { return c.target; });
        MessageBoxCatcher catcher;
        Choose(RightClick(0), "resultSaveList");
        SetSaveNameChooser(previous);
        ASSERT_EQ(catcher.MessageTexts().size(), 1);
        EXPECT_TRUE(catcher.MessageTexts().at(0).startsWith(heading + "\n" + c.target + "\n"))
            << catcher.MessageTexts().at(0).toStdString();
        EXPECT_TRUE(catcher.MessageTexts().at(0).endsWith(QLatin1String(c.reason)))
            << catcher.MessageTexts().at(0).toStdString();
    }
    EXPECT_EQ(cwd_.Read(QStringLiteral("a file")), "kept");
    EXPECT_EQ(cwd_.Read(QStringLiteral("a folder/inside")), "kept too");
    EXPECT_EQ(QDir(cwd_.Path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"a file", "a folder", "a pipe", "kelmora.ini", "sub dir"}));
    struct stat pipe {};
    ASSERT_EQ(
        ::lstat(QFile::encodeName(cwd_.FilePath(QStringLiteral("a pipe"))).constData(), &pipe), 0);
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
    EXPECT_EQ(ResultListContent(List()), odd_ + "\n" + plain_ + "\n");

    // Cancelling the dialog writes nothing and says nothing.
    const SaveNameChooser previous =
        SetSaveNameChooser([](QWidget*, const QString&, const QString&) { return QString(); });
    MessageBoxCatcher catcher;
    Choose(RightClick(0), "resultSaveList");
    SetSaveNameChooser(previous);
    EXPECT_TRUE(catcher.MessageTexts().isEmpty());
}

}  // namespace
