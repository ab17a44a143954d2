// The actions on the results list in the real window: a double click asks the
// desktop's file manager (a fake org.freedesktop.FileManager1 on a private
// session bus that this test starts) for the file, or opens its folder when no
// file manager answers; Datei-Info hides and shows the pane; Sortieren sorts
// the results of several searches and keeps a running search's lines sorted.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <memory>

#include "desktop/file_manager.h"
#include "desktop/open_failure.h"
#include "main_window/u_menu.h"
#include "main_window_fixture.h"
#include "message_box_catcher.h"
#include "private_session_bus.h"
#include "results_list/result_list_box.h"
#include "texts/interface_texts.h"
#include "u_global.h"

void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kObjectPath = QStringLiteral("/org/freedesktop/FileManager1");

// Stands in for the desktop's file manager and records what it was asked.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
  public:
    QList<QStringList> calls;
    QStringList startupIds;
    QList<QStringList> propertiesCalls;

  public Q_SLOTS:
    void ShowItemProperties(const QStringList& uris, const QString&) { propertiesCalls << uris; }
    void ShowItems(const QStringList& uris, const QString& startupId) {
        calls << uris;
        startupIds << startupId;
    }
};

std::unique_ptr<test_support::PrivateSessionBus> bus;

class ListActions : public test_support::MainWindowTest {
  protected:
    static void SetUpTestSuite() {
        bus = std::make_unique<test_support::PrivateSessionBus>();
        // Read once, when the program first asks for the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().toUtf8());
    }
    static void TearDownTestSuite() { bus.reset(); }

    void SetUp() override {
        ASSERT_FALSE(bus->Address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        previousOpener_ =
            file_manager::SetFolderOpener([this](const QUrl& folder) { openedFolders_ << folder; });
        ASSERT_TRUE(cwd_.Write(QStringLiteral("one/Beta.txt"), "b"));
        ASSERT_TRUE(cwd_.Write(QStringLiteral("one/alpha.txt"), "a"));
        ASSERT_TRUE(cwd_.Write(QStringLiteral("two/Gamma.txt"), "g"));
        ASSERT_TRUE(cwd_.Write(QStringLiteral("two/sub/ALPHA2.txt"), "A"));
        Settings.DateiInfo = true;
        OpenWindow();
    }

    void TearDown() override {
        form_.reset();
        file_manager::SetFolderOpener(previousOpener_);
    }

    void DoubleClick(int row) {
        const QRect rect = List().visualRect(List().model()->index(row, 0));
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, rect.center());
    }

    void Search(const QString& directory) { StartSearch(directory, QStringLiteral("*.txt")); }

    QList<QUrl> openedFolders_;
    file_manager::FolderOpener previousOpener_;
};

// Bytes that are not UTF-8, a blank and a percent sign must reach the file
// manager as they are on disk.
const QByteArray kOddName = "caf\xE9 50%.txt";

TEST_F(ListActions, DoubleClickShowsTheFileInTheFileManager) {
    FakeFileManager fake;
    QDBusConnection service = QDBusConnection::connectToBus(bus->Address(), "file-manager");
    ASSERT_TRUE(service.registerObject(kObjectPath, &fake, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(kService));

    const QByteArray dir = QFile::encodeName(cwd_.Path());
    AppendNative(dir + '/' + kOddName);
    List().Add(QStringLiteral(" "));

    DoubleClick(0);
    ASSERT_TRUE(QTest::qWaitFor([&fake] { return !fake.calls.isEmpty(); }, 10000));
    EXPECT_EQ(fake.calls.at(0),
              QStringList("file://" + QString::fromLatin1(dir) + "/caf%E9%2050%25.txt"));
    EXPECT_EQ(fake.startupIds.at(0), QString());
    // The first click selected the line, and the pane shows it.
    EXPECT_EQ(PaneHeading(), QString::fromUtf8("caf\xEF\xBF\xBD 50%.txt"));

    // A line of blanks has no directory: nothing is asked for or opened.
    DoubleClick(1);
    QTest::qWait(300);
    EXPECT_EQ(fake.calls.size(), 1);
    EXPECT_TRUE(openedFolders_.isEmpty());

    service.unregisterService(kService);
    service.unregisterObject(kObjectPath);
    QDBusConnection::disconnectFromBus("file-manager");
}

TEST_F(ListActions, WithoutFileManagerTheFolderIsOpened) {
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value());
    const QByteArray dir = QFile::encodeName(cwd_.Path());
    AppendNative(dir + "/sub dir/" + kOddName);
    List().Add(QStringLiteral(" "));

    DoubleClick(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !openedFolders_.isEmpty(); }, 10000));
    ASSERT_EQ(openedFolders_.size(), 1);
    EXPECT_EQ(openedFolders_.at(0).toEncoded(), "file://" + dir + "/sub%20dir/");
}

// Properties asks the file manager for its window of the file, with the
// Menu key, arrows and Return; with no file manager on the bus a message says
// so once the error reply has come.
TEST_F(ListActions, PropertiesAskTheFileManagerOrSayNoneAnswers) {
    const QByteArray dir = QFile::encodeName(cwd_.Path());
    AppendNative(dir + '/' + kOddName);
    List().Add(QStringLiteral(" "));
    const auto chooseProperties = [this] {
        List().setFocus();
        List().SetItemIndex(0);
        QTest::keyClick(&List(), Qt::Key_Menu);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget(); }, 5000));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        auto* item = menu->findChild<QAction*>(QStringLiteral("resultProperties"));
        ASSERT_NE(item, nullptr);
        while (menu->activeAction() != item) QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    };

    FakeFileManager fake;
    QDBusConnection service = QDBusConnection::connectToBus(bus->Address(), "file-manager");
    ASSERT_TRUE(service.registerObject(kObjectPath, &fake, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(kService));
    MessageBoxCatcher catcher;
    chooseProperties();
    ASSERT_TRUE(QTest::qWaitFor([&fake] { return !fake.propertiesCalls.isEmpty(); }, 10000));
    EXPECT_EQ(fake.propertiesCalls.at(0),
              QStringList("file://" + QString::fromLatin1(dir) + "/caf%E9%2050%25.txt"));
    EXPECT_TRUE(fake.calls.isEmpty());
    service.unregisterService(kService);
    service.unregisterObject(kObjectPath);
    QDBusConnection::disconnectFromBus("file-manager");

    chooseProperties();
    ASSERT_TRUE(QTest::qWaitFor([&catcher] { return !catcher.MessageTexts().isEmpty(); }, 10000));
    EXPECT_EQ(catcher.MessageTexts(),
              QStringList("Kein Dateimanager zeigt die Eigenschaften von:\n" +
                          QFile::decodeName(dir) + QString::fromUtf8("/caf\uFFFD 50%.txt")));
    EXPECT_TRUE(openedFolders_.isEmpty());
}

// A list box reports a double click anywhere in it, the empty area below the
// last line included, and the handler acts on the selected line. The view
// dropped the selection at the first click there and reported only double
// clicks on a line, so this one did nothing.
TEST_F(ListActions, DoubleClickBelowTheLastLineActsOnTheSelectedLine) {
    const QByteArray dir = QFile::encodeName(cwd_.Path());
    AppendNative(dir + "/below/" + kOddName);
    List().Add(QStringLiteral(" "));
    const QPoint below(20, List().visualRect(List().model()->index(1, 0)).bottom() + 20);
    ASSERT_FALSE(List().indexAt(below).isValid());
    const auto doubleClickBelow = [this, below] {
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, below);
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, below);
    };

    List().SetItemIndex(0);
    doubleClickBelow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !openedFolders_.isEmpty(); }, 10000));
    EXPECT_EQ(openedFolders_.at(0).toEncoded(), "file://" + dir + "/below/");
    EXPECT_EQ(List().ItemIndex(), 0);

    // The line of blanks selected, or no line: nothing is opened.
    List().SetItemIndex(1);
    doubleClickBelow();
    List().SetItemIndex(-1);
    doubleClickBelow();
    QTest::qWait(300);
    EXPECT_EQ(openedFolders_.size(), 1);
}

// Stand-ins for the desktop's xdg-open (records its argument, ends with
// `status`) and xdg-mime (names `folderDefault` as the folder handler), first
// on PATH while the object lives.
class FakeDesktopTools {
  public:
    FakeDesktopTools(int status, const QByteArray& folderDefault) : previousPath_(qgetenv("PATH")) {
        Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"$(dirname \"$0\")/opened\"\nexit " +
                              QByteArray::number(status) + "\n");
        Write("xdg-mime", "#!/bin/sh\necho '" + folderDefault + "'\n");
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + previousPath_);
    }
    ~FakeDesktopTools() { qputenv("PATH", previousPath_); }
    FakeDesktopTools(const FakeDesktopTools&) = delete;
    FakeDesktopTools& operator=(const FakeDesktopTools&) = delete;

    QByteArray Opened() const {
        QFile file(dir_.filePath(QStringLiteral("opened")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private:
    void Write(const char* name, const QByteArray& script) {
        QFile file(dir_.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir dir_;
    QByteArray previousPath_;
};

// With no file manager on the bus and an opener that fails, a double click
// and Open did nothing visible (the error went to standard error only). Now
// a message names what could not be opened and why; and where folders would
// open in Kelmora itself, no second Kelmora is started but the user told.
// Where no program is set up for the type (xdg-open's status 3), the message
// said so in xdg-open's words; it names the type as the desktop does.
TEST_F(ListActions, FailingOpenerIsReportedAndKelmoraNeverOpensItself) {
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(kService).value());
    file_manager::SetFolderOpener({});  // the desktop's own opener
    Settings.Sprache = QStringLiteral("ENG");
    const QByteArray dir = QFile::encodeName(cwd_.Path());
    const QByteArray file = dir + "/sub dir/a.txt";
    ASSERT_TRUE(cwd_.Write(QStringLiteral("sub dir/a.txt"), "plain words\n"));
    AppendNative(file);
    List().Add(QStringLiteral(" "));

    struct Case {
        const char* title;
        int status;
        QByteArray folderDefault;
        bool show;  // double click (Show in file manager), else Open
        QString target;
        QString reason;
        bool opened;  // xdg-open was run
    };
    const QString folder = QFile::decodeName(dir) + QStringLiteral("/sub dir/");
    const Case cases[] = {
        {"ShowWithoutFolderHandler", 3, "", true, folder,
         "No file manager is set up to open folders.", true},
        {"OpenWithoutHandler", 3, "files.desktop", false, QFile::decodeName(file),
         "No program is set up to open files of type plain text document.", true},
        {"OpenedProgramFails", 4, "files.desktop", false, QFile::decodeName(file),
         "xdg-open ended with status 4", true},
        {"ShowWhereFoldersOpenInKelmora", 0, "org.example.Kelmora.desktop", true, folder,
         "No file manager is set up for folders", false},
        {"OpenerWorks", 0, "files.desktop", true, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const FakeDesktopTools tools(c.status, c.folderDefault);
        MessageBoxCatcher catcher;
        if (c.show) {
            DoubleClick(0);
        } else {
            file_manager::OpenItem(file, InterfaceTextsFor(Settings.Sprache));
        }
        if (c.target.isEmpty()) {
            ASSERT_TRUE(QTest::qWaitFor([&tools] { return !tools.Opened().isEmpty(); }, 10000));
            QTest::qWait(300);
            EXPECT_TRUE(catcher.MessageTexts().isEmpty());
            continue;
        }
        ASSERT_TRUE(
            QTest::qWaitFor([&catcher] { return !catcher.MessageTexts().isEmpty(); }, 10000));
        const QStringList lines = catcher.MessageTexts().at(0).split(u'\n');
        ASSERT_EQ(lines.size(), 3) << catcher.MessageTexts().at(0).toStdString();
        EXPECT_EQ(lines[0], "Could not be opened:");
        EXPECT_EQ(lines[1], c.target);
        EXPECT_TRUE(lines[2].startsWith(c.reason)) << lines[2].toStdString();
        EXPECT_EQ(!tools.Opened().isEmpty(), c.opened);
    }
    // In the interface's language.
    EXPECT_EQ(OpenFailureText(InterfaceTextsFor(QStringLiteral("DEU")), "/x",
                              OpenFailure::NoFileManager, 0),
              "Konnte nicht ge\u00F6ffnet werden:\n/x\nEs ist kein Dateimanager f\u00FCr Ordner "
              "eingerichtet (Ordner w\u00FCrden in Kelmora selbst ge\u00F6ffnet).");
    EXPECT_EQ(OpenFailureText(InterfaceTextsFor(QStringLiteral("DEU")), "/x.txt",
                              OpenFailure::NoProgram, 3, "Einfaches Textdokument"),
              "Konnte nicht ge\u00F6ffnet werden:\n/x.txt\nF\u00FCr Dateien des Typs Einfaches "
              "Textdokument ist kein Programm eingerichtet.");
}

TEST_F(ListActions, DoubleClickInAListOfOneLineDoesNothing) {
    List().Add(QStringLiteral(" "));
    DoubleClick(0);
    form_->LB_ErgebnisseDblClick();
    QTest::qWait(300);
    EXPECT_TRUE(openedFolders_.isEmpty());
}

TEST_F(ListActions, DateiInfoTwiceAtWidth950) {
    ASSERT_EQ(form_->Width(), 950);
    const QRect list = List().geometry();
    const QRect pane = form_->Mem_Vorschau->geometry();

    form_->Men_DateiInfo->trigger();
    EXPECT_EQ(List().width(), 940);
    EXPECT_FALSE(form_->Mem_Vorschau->isVisible());
    EXPECT_FALSE(form_->Men_DateiInfo->isChecked());
    EXPECT_FALSE(Settings.DateiInfo);

    form_->Men_DateiInfo->trigger();
    EXPECT_EQ(List().width(), 694);  // 0.73 x 950 = 693.5, a half to the even neighbour
    EXPECT_TRUE(form_->Mem_Vorschau->isVisible());
    EXPECT_TRUE(form_->Men_DateiInfo->isChecked());
    EXPECT_TRUE(Settings.DateiInfo);
    EXPECT_EQ(List().geometry(), list);
    EXPECT_EQ(form_->Mem_Vorschau->geometry(), pane);
}

TEST_F(ListActions, SortingTwoSearchesPutsBlanksFirstAndKeepsThePane) {
    Search(cwd_.FilePath("one"));
    Search(cwd_.FilePath("two"));
    const QString p = cwd_.Path();
    // Each search lists in the file system's order, followed by its separator.
    ASSERT_EQ(Lines().size(), 6);
    EXPECT_EQ(Lines().at(2), " ");
    EXPECT_EQ(Lines().at(5), " ");
    List().SetItemIndex(int(Lines().indexOf(p + "/two/Gamma.txt")));
    ASSERT_EQ(PaneHeading(), "Gamma.txt");
    QSignalSpy selectionChanges(&List(), &ResultListBox::SelectionChange);

    form_->Men_Sort->trigger();

    EXPECT_EQ(Lines(), QStringList({" ", " ", p + "/one/alpha.txt", p + "/one/Beta.txt",
                                    p + "/two/Gamma.txt", p + "/two/sub/ALPHA2.txt"}));
    EXPECT_TRUE(form_->Men_Sort->isChecked());
    EXPECT_TRUE(List().Sorted());
    EXPECT_EQ(selectionChanges.count(), 0);
    EXPECT_EQ(List().ItemIndex(), 4);  // the selection went with its line
    EXPECT_EQ(PaneHeading(), "Gamma.txt");

    // Sorting again changes nothing.
    form_->Men_Sort->trigger();
    EXPECT_TRUE(form_->Men_Sort->isChecked());
    EXPECT_EQ(Lines().at(2), p + "/one/alpha.txt");
}

// Sortieren clicked while a search runs: the lines found from then on, and
// its separator line, go to their sorted places.
TEST_F(ListActions, SearchAppendingWhileSorted) {
    Search(cwd_.FilePath("two"));
    QTimer click;
    click.setInterval(0);
    QObject::connect(&click, &QTimer::timeout, &click, [this, &click] {
        if (!form_->SearchRunning()) return;
        form_->Men_Sort->trigger();
        click.stop();
    });
    click.start();
    Search(cwd_.FilePath("one"));
    ASSERT_FALSE(click.isActive());

    const QString p = cwd_.Path();
    EXPECT_EQ(Lines(), QStringList({" ", " ", p + "/one/alpha.txt", p + "/one/Beta.txt",
                                    p + "/two/Gamma.txt", p + "/two/sub/ALPHA2.txt"}));

    // The next search switches sorting off and appends at the end again.
    Search(cwd_.FilePath("one"));
    EXPECT_FALSE(List().Sorted());
    QStringList appended = Lines().mid(6);
    EXPECT_EQ(appended.takeLast(), " ");
    appended.sort();
    EXPECT_EQ(appended, QStringList({p + "/one/Beta.txt", p + "/one/alpha.txt"}));
}

}  // namespace

#include "test_list_actions.moc"
