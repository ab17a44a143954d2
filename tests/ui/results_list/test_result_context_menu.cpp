// What the results list offers beyond the double click, driven through the
// real window: the context menu (right click, Menu key, Shift+F10) and its
// items, Ctrl+C and Ctrl+Enter, dragging a line out, copying the file,
// moving it to the trash, and saving the list with and without details.
// Opening and the file manager are caught by the folder-opener hook; with no
// session bus the file manager is never asked, so Show in file manager opens
// the folder through the same hook.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <cstdlib>
#include <memory>

#include "child_process.h"
#include "desktop/file_manager.h"
#include "main_window/u_menu.h"
#include "main_window_fixture.h"
#include "message_box_catcher.h"
#include "popup_menu.h"
#include "results_list/result_list_box.h"
#include "results_list/result_list_save.h"
#include "results_list/result_mime.h"
#include "u_global.h"

namespace {

using test_support::ChooseByKeys;
using test_support::OpenedPopupMenu;
using test_support::SampleIni;

// Bytes that are not UTF-8, a blank and a percent sign.
const QByteArray kOddName = "caf\xE9 50%.txt";

class ResultContextMenu : public test_support::MainWindowTest,
                          public testing::WithParamInterface<const char*> {
  protected:
    ResultContextMenu() : MainWindowTest(SampleIni("/", "*.*", "3000", GetParam())) {}

    static void SetUpTestSuite() {
        // Read once, at the program's first use of the bus: no file manager
        // on the machine can be reached.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelmora-test-bus");
        // The user's trash, on the same file system as the test's files;
        // read once, at the program's first use of the trash.
        static QTemporaryDir dataHome;
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    }

    static QByteArray TrashDir() { return qgetenv("XDG_DATA_HOME") + "/Trash"; }

    void SetUp() override {
        previousOpener_ =
            file_manager::SetFolderOpener([this](const QUrl& url) { opened_ << url.toEncoded(); });
        Settings.DateiInfo = true;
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
        return OpenedPopupMenu();
    }

    static QStringList Items(QMenu* menu) {
        QStringList items;
        for (QAction* action : menu->actions()) {
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return items;
    }

    // Clicks the item as a user does; the menu closes.
    // Until no question of the list's actions waits (the list's busy cursor
    // is gone): a save or a trash may answer after its patience.
    bool Settled() {
        return QTest::qWaitFor([&] { return !List().viewport()->testAttribute(Qt::WA_SetCursor); },
                               10000);
    }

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
    const bool german = QLatin1String(GetParam()) == QLatin1String("DEU");
    List().SetItemIndex(0);
    QMenu* menu = RightClick(1);
    ASSERT_NE(menu, nullptr);
    // The line under the mouse became the selection, and the pane followed.
    EXPECT_EQ(List().ItemIndex(), 1);
    EXPECT_EQ(PaneHeading(), "plain.txt");
    EXPECT_EQ(
        Items(menu),
        german ? QStringList({"Öffnen", "Öffnen mit…", "Im Dateimanager zeigen", "Eigenschaften",
                              "-", "Pfad kopieren", "Namen kopieren", "Ordnerpfad kopieren",
                              "Datei kopieren", "-", "In den Papierkorb verschieben", "-",
                              "Liste speichern unter…", "Liste mit Details speichern…"})
               : QStringList({"Open", "Open with…", "Show in file manager", "Properties", "-",
                              "Copy path", "Copy name", "Copy folder path", "Copy file", "-",
                              "Move to Trash", "-", "Save list as…", "Save list with details…"}));
    ASSERT_NE(menu->defaultAction(), nullptr);
    EXPECT_EQ(menu->defaultAction()->objectName(), "resultOpen");
    menu->close();

    // The separator line: nothing that acts on a file.
    menu = RightClick(2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(List().ItemIndex(), 2);
    EXPECT_EQ(Items(menu),
              german ? QStringList({"Liste speichern unter…", "Liste mit Details speichern…"})
                     : QStringList({"Save list as…", "Save list with details…"}));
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
        QMenu* menu = OpenedPopupMenu();
        ASSERT_NE(menu, nullptr) << key;
        EXPECT_EQ(menu->actions().size(), 14);
        menu->close();
    }
    // Without a selection only the list can be saved.
    List().SetItemIndex(-1);
    QTest::keyClick(&List(), Qt::Key_Menu);
    QMenu* menu = OpenedPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 2);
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

// A name may start with U+FEFF, which Qt takes for a byte-order mark in bytes:
// the name copied must still be the file's.
TEST(ResultClipboard, ANameStartingWithZeroWidthNoBreakSpaceIsCopiedWhole) {
    const QByteArray line = "/tmp/d/\xEF\xBB\xBFx.txt";
    const QString name = QChar(0xFEFF) + QStringLiteral("x.txt");
    EXPECT_EQ(result_mime::ClipboardData(line, result_mime::Part::Name)->text(), name);
    EXPECT_EQ(result_mime::ClipboardData(line, result_mime::Part::Path)->text(), "/tmp/d/" + name);
    EXPECT_FALSE(result_mime::ClipboardData(line, result_mime::Part::Name)->hasUrls());
}

// A line is relative when the start folder was; Open, Trash and the rest then
// need the working directory's own bytes, also where they are not UTF-8.
TEST(ResultPath, RelativeLineJoinsTheWorkingDirectoryAsItsBytes) {
    const QTemporaryDir temporary;
    const QByteArray folder = QFile::encodeName(temporary.path()) + "/w\xE9";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    char* before = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(folder.constData()), 0);
    const QByteArray absolute = file_manager::AbsolutePath("sub/f.txt");
    EXPECT_EQ(::chdir(before), 0);
    std::free(before);
    EXPECT_EQ(absolute, folder + "/sub/f.txt");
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
    ASSERT_TRUE(Settled());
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
        ASSERT_TRUE(Settled());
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

namespace {

// A mount undone when the test ends, however it ends.
struct ScopedMount {
    QByteArray target;
    bool mounted = false;
    ScopedMount(const QByteArray& where, const char* type, const char* source, unsigned long flags)
        : target(where) {
        ::mkdir(where.constData(), 0755);
        mounted = ::mount(source, where.constData(), type, flags, nullptr) == 0;
    }
    ~ScopedMount() {
        if (mounted) ::umount2(target.constData(), MNT_DETACH);
    }
};

bool Exists(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

}  // namespace

TEST_P(ResultContextMenu, CopyFilePutsTheFileItselfOnTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const auto& [row, path] : {std::pair{0, odd_}, std::pair{1, plain_}}) {
        clipboard->clear();
        Choose(RightClick(row), "resultCopyFile");
        const QMimeData* data = clipboard->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->data(QStringLiteral("text/uri-list")), Uri(path) + "\r\n");
        EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + Uri(path));
        EXPECT_EQ(data->text(), QFile::decodeName(path));
    }
}

// A trashed file leaves the list, the pane is emptied, nothing else is
// selected and the status line stays; one that cannot be trashed stays, in
// its place and in the list, and the message says why.
TEST_P(ResultContextMenu, MoveToTrashTakesTheFileOutOrSaysWhyNot) {
    if (QLatin1String(GetParam()) != QLatin1String("ENG")) GTEST_SKIP() << "one language is enough";
    const QByteArray tmpfsDir = dir_ + "/on tmpfs";
    const ScopedMount tmpfs(tmpfsDir, "tmpfs", "tmpfs", 0);
    const QByteArray readOnlyDir = dir_ + "/read-only";
    ::mkdir(readOnlyDir.constData(), 0755);
    // Root may write anywhere, so its folder is made read-only by a mount.
    std::unique_ptr<ScopedMount> readOnly;
    if (::geteuid() == 0) {
        readOnly =
            std::make_unique<ScopedMount>(readOnlyDir, nullptr, readOnlyDir.constData(), MS_BIND);
    }
    struct Case {
        QByteArray path;
        bool trashed;
        bool byKeys;
        bool available = true;
    };
    std::vector<Case> cases = {
        {odd_, true, true},
        {plain_, true, false},
        {tmpfsDir + "/on tmpfs.txt", false, false, tmpfs.mounted},
        {readOnlyDir + "/kept.txt", false, true},
    };
    List().Clear();
    for (const Case& c : cases) AppendNative(c.path);
    if (readOnly) {
        ASSERT_TRUE(readOnly->mounted);
        ASSERT_EQ(::mount(nullptr, readOnlyDir.constData(), nullptr,
                          MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
                  0);
    } else {
        ASSERT_EQ(::chmod(readOnlyDir.constData(), 0555), 0);
    }
    form_->Pan_ZahlSize->setText(QStringLiteral("4 files 0"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (!c.available) continue;
        QList<QByteArray> before;
        for (int row = 0; row < List().Count(); ++row) before << List().NativePath(row);
        const int row = int(before.indexOf(c.path));
        List().SetItemIndex(row);
        ASSERT_FALSE(PaneHeading().isEmpty());
        MessageBoxCatcher catcher;
        if (c.byKeys) {
            QTest::keyClick(&List(), Qt::Key_Menu);
            ChooseByKeys(OpenedPopupMenu(), "resultMoveToTrash");
        } else {
            Choose(RightClick(row), "resultMoveToTrash");
        }
        // The list shows a busy cursor while the trash has not answered.
        EXPECT_TRUE(Settled());
        const QByteArray name = c.path.mid(c.path.lastIndexOf('/') + 1);
        if (c.trashed) {
            EXPECT_TRUE(catcher.MessageTexts().isEmpty());
            EXPECT_FALSE(Exists(c.path));
            EXPECT_TRUE(Exists(TrashDir() + "/files/" + name));
            before.removeAt(row);
            EXPECT_EQ(List().ItemIndex(), -1);
            EXPECT_TRUE(form_->Mem_Vorschau->toPlainText().isEmpty());
        } else {
            ASSERT_EQ(catcher.MessageTexts().size(), 1);
            const QStringList lines = catcher.MessageTexts().at(0).split('\n');
            ASSERT_EQ(lines.size(), 3);
            EXPECT_EQ(lines.at(0), "The file could not be moved to the trash:");
            EXPECT_EQ(lines.at(1), QFile::decodeName(c.path));
            EXPECT_FALSE(lines.at(2).isEmpty());
            EXPECT_TRUE(Exists(c.path));
            EXPECT_EQ(List().ItemIndex(), row);
        }
        QList<QByteArray> after;
        for (int line = 0; line < List().Count(); ++line) after << List().NativePath(line);
        EXPECT_EQ(after, before);
        EXPECT_EQ(form_->Pan_ZahlSize->text(), "4 files 0");
    }
    ::chmod(readOnlyDir.constData(), 0755);
}

// Byte for byte: RFC 4180 quoting, a name that is not UTF-8, the local
// offset in winter and summer, and a file gone since the search.
TEST_P(ResultContextMenu, ListWithDetailsIsCsvReadWhenSaving) {
    const QByteArray previousZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    const QByteArray awkward = dir_ + "/sub dir/a,b \"q\"\nc.txt";
    const QByteArray gone = dir_ + "/sub dir/gone.txt";
    AppendNative(awkward);
    AppendNative(gone);
    ASSERT_TRUE(cwd_.Write(QStringLiteral("sub dir/plain.txt"), "12345"));
    auto setTime = [](const QByteArray& path, time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
    };
    ASSERT_TRUE(setTime(odd_, 1700000000));     // 2023-11-14 22:13:20 UTC
    ASSERT_TRUE(setTime(plain_, 1690000000));   // 2023-07-22 04:26:40 UTC
    ASSERT_TRUE(setTime(awkward, 1000000000));  // 2001-09-09 01:46:40 UTC
    const QString target = cwd_.FilePath(QStringLiteral("details.csv"));
    QString title, proposed;
    const SaveNameChooser previous =
        SetSaveNameChooser([&](QWidget*, const QString& asked, const QString& name) {
            title = asked;
            proposed = name;
            // Gone while the dialog is open: the details are read after it.
            ::unlink(gone.constData());
            return target;
        });
    MessageBoxCatcher catcher;
    Choose(RightClick(2), "resultSaveDetails");
    ASSERT_TRUE(Settled());
    SetSaveNameChooser(previous);
    qputenv("TZ", previousZone);
    ::tzset();

    EXPECT_TRUE(catcher.MessageTexts().isEmpty());
    EXPECT_EQ(cwd_.Read(QStringLiteral("details.csv")),
              "path,size,modified\r\n" + odd_ + ",0,2023-11-14T23:13:20+01:00\r\n" + plain_ +
                  ",5,2023-07-22T06:26:40+02:00\r\n\"" + dir_ +
                  "/sub dir/a,b \"\"q\"\"\nc.txt\",0,2001-09-09T03:46:40+02:00\r\n" + gone +
                  ",,\r\n");
    const bool german = QLatin1String(GetParam()) == QLatin1String("DEU");
    EXPECT_EQ(title, german ? "Liste mit Details speichern" : "Save list with details");
    EXPECT_TRUE(proposed.endsWith(german ? "/kelmora-liste.csv" : "/kelmora-list.csv"));

    // A failure is reported as for the plain list, and nothing is written.
    const SaveNameChooser failing = SetSaveNameChooser(
        [&](QWidget*, const QString&, const QString&) { return cwd_.FilePath("sub dir"); });
    Choose(RightClick(0), "resultSaveDetails");
    ASSERT_TRUE(Settled());
    SetSaveNameChooser(failing);
    ASSERT_EQ(catcher.MessageTexts().size(), 1);
    EXPECT_TRUE(catcher.MessageTexts().at(0).endsWith("Is a directory"));
}

TEST_P(ResultContextMenu, PropertiesWithoutAFileManagerSaySo) {
    MessageBoxCatcher catcher;
    Choose(RightClick(0), "resultProperties");
    const bool german = QLatin1String(GetParam()) == QLatin1String("DEU");
    EXPECT_EQ(catcher.MessageTexts(),
              QStringList({QString(german ? "Kein Dateimanager zeigt die Eigenschaften von:"
                                          : "No file manager shows the properties of:") +
                           "\n" + QFile::decodeName(odd_)}));
}

namespace {

// The actions not tried from the keyboard above, reached with the Menu key,
// the arrows and Return alone.
TEST_P(ResultContextMenu, EachActionWorksFromTheKeyboard) {
    if (QLatin1String(GetParam()) != QLatin1String("ENG")) GTEST_SKIP() << "one language is enough";
    const QString target = cwd_.FilePath(QStringLiteral("by keys.csv"));
    const SaveNameChooser previous =
        SetSaveNameChooser([&](QWidget*, const QString&, const QString&) { return target; });
    MessageBoxCatcher catcher;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    for (const char* item : {"resultOpen", "resultShowInFileManager", "resultCopyFile",
                             "resultProperties", "resultSaveDetails"}) {
        List().SetItemIndex(1);
        QTest::keyClick(&List(), Qt::Key_Menu);
        QMenu* menu = OpenedPopupMenu();
        ASSERT_NE(menu, nullptr) << item;
        ChooseByKeys(menu, item);
        ASSERT_TRUE(Settled()) << item;
    }
    SetSaveNameChooser(previous);
    EXPECT_EQ(opened_, QList<QByteArray>({Uri(plain_), Uri(dir_ + "/sub dir/")}));
    ASSERT_NE(clipboard->mimeData(), nullptr);
    EXPECT_EQ(clipboard->mimeData()->data(QStringLiteral("text/uri-list")), Uri(plain_) + "\r\n");
    EXPECT_EQ(catcher.MessageTexts(), QStringList({"No file manager shows the properties of:\n" +
                                                   QFile::decodeName(plain_)}));
    EXPECT_TRUE(cwd_.Read(QStringLiteral("by keys.csv")).startsWith("path,size,modified\r\n"));
}

}  // namespace

namespace {

// A start, every search start (both rewrite kelmora.ini) and every save
// deleted the user's own files that merely looked like leftovers of a killed
// writer: "<name>.tmp-" and up to 13 digits or lower-case letters, beside
// <name> or named after kelmora.ini or the file saved. A file is removed
// only by the run that made it; files of that shape stay through each of
// the four writes.
class FilesNamedLikeLeftovers : public ResultContextMenu {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WriteUserFiles());
        ResultContextMenu::SetUp();
    }

    void WriteUserFiles() {
        for (const QString& name : kUserFiles) ASSERT_TRUE(cwd_.Write(name, name.toUtf8()));
        // Another user's, as in a shared folder written as root.
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(cwd_.FilePath("report.pdf.tmp-1")).constData(),
                              test_support::kNobody, test_support::kNobody),
                      0);
        }
    }

    // The user's files that are gone or hold something else.
    std::string UserFilesLost() const {
        QStringList lost;
        for (const QString& name : kUserFiles) {
            if (cwd_.Read(name) != name.toUtf8()) lost << name;
        }
        return lost.join(QStringLiteral(", ")).toStdString();
    }

    static inline const QStringList kUserFiles = {
        "notes.txt",        "notes.txt.tmp-old",     "kelmora.ini.tmp-2",
        "thesis.tex",       "thesis.tex.tmp-draft2", "report.pdf",
        "report.pdf.tmp-1", "list.txt.tmp-k3",       "details.csv.tmp-0"};
};

INSTANTIATE_TEST_SUITE_P(English, FilesNamedLikeLeftovers, testing::Values("ENG"));

TEST_P(FilesNamedLikeLeftovers, SurviveStartSearchStartAndBothSaves) {
    EXPECT_EQ(UserFilesLost(), "") << "the start";

    ASSERT_NO_FATAL_FAILURE(WriteUserFiles());
    const QByteArray before = cwd_.Read(QStringLiteral("kelmora.ini"));
    StartSearch(cwd_.FilePath(QStringLiteral("sub dir")), QStringLiteral("*.txt"));
    ASSERT_NE(cwd_.Read(QStringLiteral("kelmora.ini")), before)
        << "the search start stored nothing";
    EXPECT_EQ(UserFilesLost(), "") << "a search start";

    MessageBoxCatcher catcher;
    for (const auto& [item, name] :
         {std::pair{"resultSaveList", "list.txt"}, std::pair{"resultSaveDetails", "details.csv"}}) {
        ASSERT_NO_FATAL_FAILURE(WriteUserFiles());
        const QString target = cwd_.FilePath(QLatin1String(name));
        const SaveNameChooser previous =
            SetSaveNameChooser([&](QWidget*, const QString&, const QString&) { return target; });
        Choose(RightClick(0), item);
        SetSaveNameChooser(previous);
        EXPECT_FALSE(cwd_.Read(QLatin1String(name)).isEmpty()) << name;
        EXPECT_EQ(UserFilesLost(), "") << item;
    }
    EXPECT_TRUE(catcher.MessageTexts().isEmpty());
    QStringList all = kUserFiles;
    all += QStringList{"details.csv", "kelmora.ini", "list.txt", "sub dir"};
    all.sort();
    QStringList found =
        QDir(cwd_.Path())
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
    found.sort();
    EXPECT_EQ(found.join(QLatin1Char('|')).toStdString(), all.join(QLatin1Char('|')).toStdString())
        << "a write left something behind";
}

}  // namespace
