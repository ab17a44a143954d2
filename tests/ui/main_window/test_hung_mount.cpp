// A mount whose server went away: every request to it waits (the latency
// file system with its whole share held). The window never waits for it:
// while it holds, the gaps between two rounds of event processing stay below
// 50 ms (the directory chooser, whose dialog Qt builds in them, 250 ms), the
// pane, the search, Open and the directory chooser go on without
// it, and Stop and closing work. A safety thread lets the share answer after
// a few seconds, so a window that does wait fails these tests instead of
// hanging them; each test checks that it was not needed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

#include "desktop/file_manager.h"
#include "latency_mount.h"
#include "main_window/u_menu.h"
#include "main_window_fixture.h"
#include "message_box_catcher.h"
#include "popup_menu.h"
#include "results_list/result_list_box.h"
#include "results_list/result_list_save.h"
#include "safety_release.h"
#include "widgets/answering_file_dialog.h"
#include "widgets/directory_edit.h"
#include "widgets/file_dialog_run.h"

namespace {

using namespace std::chrono_literals;
using test_support::LatencyMount;
using test_support::LatencyOptions;
using test_support::SafetyRelease;

// The longest time the window went without handling events while it ran: an
// event that posts the next one as it is delivered stamps each round once
// (Qt delivers an event posted during delivery only in the next round).
class EventGaps : public QObject {
  public:
    EventGaps() { QCoreApplication::postEvent(this, new QEvent(kRound)); }
    ~EventGaps() override { stopped_ = true; }
    qint64 LongestMs() const { return longest_; }

  protected:
    bool event(QEvent* event) override {
        if (event->type() != kRound) return QObject::event(event);
        if (stopped_) return true;
        if (clock_.isValid())
            longest_ = std::max(longest_, clock_.restart());
        else
            clock_.start();
        QCoreApplication::postEvent(this, new QEvent(kRound));
        return true;
    }

  private:
    static inline const QEvent::Type kRound =
        static_cast<QEvent::Type>(QEvent::registerEventType());
    QElapsedTimer clock_;
    qint64 longest_ = 0;
    bool stopped_ = false;
};

int Count(const char* directory) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        (void)entry;
        ++count;
    }
    return count;
}

class HungMount : public test_support::MainWindowTest {
  protected:
    void SetUp() override {
        if (const std::string why = LatencyMount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(cwd_.Write(QStringLiteral("share/docs/a.txt"), "first\nsecond\n"));
        ASSERT_TRUE(cwd_.Write(QStringLiteral("share/sub/c.txt"), "c"));
        ASSERT_TRUE(cwd_.Write(QStringLiteral("local/l.txt"), "local\n"));
        ASSERT_NO_FATAL_FAILURE(Mount(true));
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
    }

    void TearDown() override {
        if (mount_) mount_->Release();
    }

    void Mount(bool everything) {
        LatencyOptions options;
        options.delayMs = 0;
        options.holdEverything = everything;
        if (!everything) options.holdDirectory = "docs";
        try {
            mount_ = std::make_unique<LatencyMount>(
                QFile::encodeName(cwd_.FilePath(QStringLiteral("share"))).toStdString(), options);
        } catch (const test_support::LatencyFsUnavailable& error) {
            GTEST_SKIP() << error.what();
        }
    }

    QString Share() const { return QString::fromStdString(mount_->Path()); }

    // Searches the share while it answers: a.txt and c.txt in listing
    // order, the separator. The row of a.txt.
    int SearchTheShare() {
        StartSearch(Share(), QStringLiteral("*.txt"));
        const QStringList lines = Lines();
        EXPECT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines.contains(Share() + "/sub/c.txt"));
        return int(lines.indexOf(Share() + "/docs/a.txt"));
    }

    QString Pane() const { return form_->Mem_Vorschau->toPlainText(); }

    std::unique_ptr<LatencyMount> mount_;
};

// Before: statx of the selected file ran on the window's thread; the window
// froze until the share answered.
TEST_F(HungMount, PaneShowsANoteMeanwhileANewerSelectionSupersedesItClosingWorks) {
    const int held = SearchTheShare();
    ASSERT_GE(held, 0);
    AppendNative(QFile::encodeName(cwd_.FilePath(QStringLiteral("local/l.txt"))));
    mount_->Hold();
    SafetyRelease safety(*mount_, 5s);
    {
        const EventGaps gaps;
        List().SetItemIndex(held);
        EXPECT_TRUE(form_->FileDetailsPending());
        EXPECT_EQ(PaneHeading(), "a.txt");
        EXPECT_TRUE(Pane().contains(QStringLiteral("Pfad:             ") + Share() + "/docs/"));
        EXPECT_TRUE(Pane().contains(QStringLiteral("Die Datei antwortet noch nicht")));
        QTest::qWait(300);
        EXPECT_TRUE(form_->FileDetailsPending());
        // A file that answers is drawn at once, whatever waits.
        List().SetItemIndex(3);
        EXPECT_FALSE(form_->FileDetailsPending());
        EXPECT_EQ(PaneHeading(), "l.txt");
        QTest::qWait(100);
        EXPECT_LT(gaps.LongestMs(), 50);
    }
    // The superseded file's details, when they come, are dropped.
    mount_->Release();
    QTest::qWait(300);
    EXPECT_EQ(PaneHeading(), "l.txt");
    EXPECT_TRUE(Pane().endsWith(QStringLiteral("local")));

    // Closing while the pane waits: the window goes, nothing waits for it.
    mount_->Hold();
    List().SetItemIndex(held);
    EXPECT_TRUE(form_->FileDetailsPending());
    form_->close();
    form_.reset();
    EXPECT_FALSE(safety.Fired());
}

// Before: the root-directory check stat'ed the start directory on the
// window's thread before any helper thread existed; Stop did nothing.
TEST_F(HungMount, StartDirectoryThatDoesNotAnswerIsStoppedAtOnce) {
    Enter(Share(), QStringLiteral("*.txt"));
    mount_->Hold();
    SafetyRelease safety(*mount_, 5s);
    const EventGaps gaps;
    QTimer::singleShot(300, form_.get(), [this] { Click(form_->Btn_Stop); });
    Click(form_->Btn_Start);
    EXPECT_FALSE(safety.Fired());
    EXPECT_LT(gaps.LongestMs(), 50);
    EXPECT_EQ(Lines(), QStringList({" "}));
}

// Before: the pane's four helpers all waited on the share after four
// selections of its files, and a local file showed "does not answer" until
// the share came back.
TEST_F(HungMount, ALocalFileAnswersAtOnceAfterFourSelectionsOnTheShare) {
    const int held = SearchTheShare();
    ASSERT_GE(held, 0);
    const int other = held == 0 ? 1 : 0;
    AppendNative(QFile::encodeName(cwd_.FilePath(QStringLiteral("local/l.txt"))));
    mount_->Hold();
    SafetyRelease safety(*mount_, 5s);
    const EventGaps gaps;
    for (int selection = 0; selection < 6; ++selection) {
        List().SetItemIndex(selection % 2 == 0 ? held : other);
        EXPECT_TRUE(form_->FileDetailsPending()) << selection;
    }
    List().SetItemIndex(3);
    EXPECT_FALSE(form_->FileDetailsPending());
    EXPECT_EQ(PaneHeading(), "l.txt");
    EXPECT_LT(gaps.LongestMs(), 50);
    EXPECT_FALSE(safety.Fired());
}

// Before: Exit during a search that waited on the share did nothing until
// Stop was pressed; now it stops the search and closes the window.
TEST_F(HungMount, ExitDuringASearchThatWaitsOnTheShareCloses) {
    Enter(Share(), QStringLiteral("*.txt"));
    mount_->Hold();
    SafetyRelease safety(*mount_, 5s);
    const EventGaps gaps;
    QTimer::singleShot(300, form_.get(), [this] { form_->Men_Ende->trigger(); });
    Click(form_->Btn_Start);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form_->isVisible(); }, 2000));
    EXPECT_FALSE(form_->SearchRunning());
    EXPECT_FALSE(safety.Fired());
    EXPECT_LT(gaps.LongestMs(), 50);
}

// Before: Open's existence check stat'ed the file on the window's thread;
// then each Open waited on a thread of its own, and three Opens of a file
// that did not answer gave three launches once it did.
TEST_F(HungMount, OpenChecksOffTheWindowsThreadAndOpensOnceWhenTheFileAnswers) {
    const int held = SearchTheShare();
    ASSERT_GE(held, 0);
    QList<QByteArray> opened;
    const file_manager::FolderOpener previous =
        file_manager::SetFolderOpener([&opened](const QUrl& url) { opened << url.toEncoded(); });
    mount_->Hold();
    {
        SafetyRelease safety(*mount_, 5s);
        const EventGaps gaps;
        List().SetItemIndex(held);
        List().setFocus();
        for (int open = 0; open < 3; ++open) {
            QTest::keyClick(&List(), Qt::Key_Return, Qt::ControlModifier);
        }
        QTest::qWait(300);
        EXPECT_TRUE(opened.isEmpty());
        // The user sees that it waits.
        EXPECT_EQ(List().viewport()->cursor().shape(), Qt::BusyCursor);
        EXPECT_LT(gaps.LongestMs(), 50);
        EXPECT_FALSE(safety.Fired());
    }
    mount_->Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(opened, QList<QByteArray>({"file://" + QFile::encodeName(Share() + "/docs/a.txt")}));
    EXPECT_FALSE(List().viewport()->testAttribute(Qt::WA_SetCursor));
    file_manager::SetFolderOpener(previous);
}

// Before: three Open with… of a file that did not answer stacked three
// dialogs once it did.
TEST_F(HungMount, OpenWithAskedThriceShowsOneDialogWhenTheFileAnswers) {
    const int held = SearchTheShare();
    ASSERT_GE(held, 0);
    mount_->Hold();
    SafetyRelease safety(*mount_, 5s);
    {
        const EventGaps gaps;
        List().SetItemIndex(held);
        List().setFocus();
        for (int ask = 0; ask < 3; ++ask) {
            QTest::keyClick(&List(), Qt::Key_Menu);
            test_support::ChooseByKeys(test_support::OpenedPopupMenu(), "resultOpenWith");
        }
        QTest::qWait(200);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(List().viewport()->cursor().shape(), Qt::BusyCursor);
        EXPECT_LT(gaps.LongestMs(), 50);
    }
    int dialogs = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || dialog->objectName() != QStringLiteral("openWithDialog")) return;
        ++dialogs;
        dialog->close();
    });
    poll.start(10);
    mount_->Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs > 0; }, 5000));
    QTest::qWait(500);
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(safety.Fired());
}

// Before: GIO's trash ran on the window's thread and froze it until the
// share answered. Now the line stays until the trash answers (here: the
// share is read-only, so a message says why), and the trash of another file
// meanwhile answers at once.
TEST_F(HungMount, TrashWaitsOffTheWindowsThreadAndHoldsNoOtherTrash) {
    const int held = SearchTheShare();
    ASSERT_GE(held, 0);
    const QByteArray missing = QFile::encodeName(cwd_.FilePath(QStringLiteral("local/gone.txt")));
    List().Lines().Append(std::string_view(missing.constData(), std::size_t(missing.size())));
    const int local = List().Count() - 1;
    auto trash = [this](int row) {
        List().SetItemIndex(row);
        List().setFocus();
        QTest::keyClick(&List(), Qt::Key_Menu);
        test_support::ChooseByKeys(test_support::OpenedPopupMenu(), "resultMoveToTrash");
    };
    mount_->Hold();
    SafetyRelease safety(*mount_, 5s);
    MessageBoxCatcher catcher;
    {
        const EventGaps gaps;
        trash(held);
        QTest::qWait(200);
        EXPECT_TRUE(catcher.MessageTexts().isEmpty());
        EXPECT_EQ(List().NativePath(held), QFile::encodeName(Share() + "/docs/a.txt"));
        EXPECT_EQ(List().viewport()->cursor().shape(), Qt::BusyCursor);
        trash(local);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !catcher.MessageTexts().isEmpty(); }, 1000));
        EXPECT_TRUE(catcher.MessageTexts().value(0).contains(QFile::decodeName(missing)));
        EXPECT_LT(gaps.LongestMs(), 50);
    }
    EXPECT_FALSE(safety.Fired());
    mount_->Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return catcher.MessageTexts().size() == 2; }, 5000));
    EXPECT_TRUE(catcher.MessageTexts().value(1).contains(Share() + "/docs/a.txt"));
    EXPECT_FALSE(List().viewport()->testAttribute(Qt::WA_SetCursor));
}

// Before: the size and time of every path were read on the window's thread,
// and the window froze until the share answered. Now they are read, and the
// file written, by a helper; the list shows that it waits.
TEST_F(HungMount, SaveWithDetailsOfTheSharesFilesWaitsOffTheWindowsThread) {
    ASSERT_GE(SearchTheShare(), 0);
    const QString target = cwd_.FilePath(QStringLiteral("local/details.csv"));
    const SaveNameChooser previous =
        SetSaveNameChooser([&](QWidget*, const QString&, const QString&) { return target; });
    MessageBoxCatcher catcher;
    mount_->Hold();
    {
        SafetyRelease safety(*mount_, 5s);
        const EventGaps gaps;
        List().setFocus();
        QTest::keyClick(&List(), Qt::Key_Menu);
        test_support::ChooseByKeys(test_support::OpenedPopupMenu(), "resultSaveDetails");
        QTest::qWait(300);
        EXPECT_EQ(List().viewport()->cursor().shape(), Qt::BusyCursor);
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_LT(gaps.LongestMs(), 50);
        EXPECT_FALSE(safety.Fired());
    }
    SetSaveNameChooser(previous);
    mount_->Release();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !List().viewport()->testAttribute(Qt::WA_SetCursor); }, 5000));
    const QByteArray saved = cwd_.Read(QStringLiteral("local/details.csv"));
    EXPECT_TRUE(saved.startsWith("path,size,modified\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains(QFile::encodeName(Share() + "/docs/a.txt,13,")));
    EXPECT_TRUE(catcher.MessageTexts().isEmpty());
}

// A save into a folder on the share while it does not answer: the user is
// told once it keeps silent, and told again how the save ended (here: the share is
// read-only) once the share answers.
TEST_F(HungMount, SaveIntoAFolderThatDoesNotAnswerSaysSoAndReportsTheEnd) {
    ASSERT_GE(SearchTheShare(), 0);
    const QString target = Share() + "/docs/list.txt";
    const SaveNameChooser previous =
        SetSaveNameChooser([&](QWidget*, const QString&, const QString&) { return target; });
    MessageBoxCatcher catcher;
    mount_->Hold();
    {
        SafetyRelease safety(*mount_, 5s);
        const EventGaps gaps;
        List().setFocus();
        QTest::keyClick(&List(), Qt::Key_Menu);
        test_support::ChooseByKeys(test_support::OpenedPopupMenu(), "resultSaveList");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher.MessageTexts().isEmpty(); }, 3000));
        ASSERT_EQ(catcher.MessageTexts().size(), 1);
        EXPECT_EQ(catcher.MessageTexts().at(0),
                  "Der Ordner antwortet noch nicht; die Liste wird gespeichert, sobald er "
                  "antwortet, und das Ergebnis gemeldet:\n" +
                      target);
        EXPECT_LT(gaps.LongestMs(), 50);
        EXPECT_FALSE(safety.Fired());
    }
    SetSaveNameChooser(previous);
    mount_->Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return catcher.MessageTexts().size() == 2; }, 5000));
    EXPECT_TRUE(catcher.MessageTexts().value(1).startsWith(
        "Die Liste konnte nicht gespeichert werden:\n" + target + "\n"));
}

// Before: the chooser started in the hung directory and froze; closed on a
// folder that lists the hung mount, it waited for Qt's gatherer thread. The
// gaps are measured from the dialog's opening (building Qt's dialog is work
// of its own, not a wait) to the return of the chooser, its closing included.
TEST_F(HungMount, ChooserStartsAtHomeAndClosesWithoutWaiting) {
    mount_->Hold();
    SafetyRelease safety(*mount_, 8s);
    const QString mountParent = QFileInfo(Share()).path();
    struct Case {
        QString field;
        QString expectedStart;
    };
    for (const Case& c :
         {Case{Share() + "/docs", QDir::homePath()}, Case{mountParent, mountParent}}) {
        QString shown;
        std::unique_ptr<EventGaps> gaps;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            poll.stop();
            shown = dialog->directory().absolutePath();
            gaps = std::make_unique<EventGaps>();
            // Time for Qt's gatherer to reach the hung entry.
            QTimer::singleShot(300, dialog, &QDialog::reject);
        });
        poll.start(10);
        form_->DirEdit->SetText(c.field);
        form_->DirEdit->RunDialog();
        QTest::qWait(20);
        EXPECT_EQ(shown, c.expectedStart);
        ASSERT_TRUE(gaps);
        // Qt builds, lays out and tears down the dialog inside these rounds,
        // tens of milliseconds on a loaded machine; a wait for the share would
        // last until the safety release, seconds.
        EXPECT_LT(gaps->LongestMs(), 250) << c.field.toStdString();
        EXPECT_EQ(form_->DirEdit->Text(), c.field);
    }
    EXPECT_FALSE(safety.Fired());
}

// Opens the dialog of `request` and cancels it once it has been open for
// `open`; returns the dialog that was shown.
const AnsweringFileDialog* OpenAndCancel(const FileDialogRequest& request,
                                         std::chrono::milliseconds open) {
    const AnsweringFileDialog* shown = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<AnsweringFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll.stop();
        shown = dialog;
        QTimer::singleShot(open, dialog, &QDialog::reject);
    });
    poll.start(10);
    RunFileDialog(nullptr, request);
    return shown;
}

// Before: a path on the share typed into the save dialog froze the window in
// Qt's look-up of it, at the first keys and again when accepted, until the
// share answered. Now the dialog waits for the answer with the window going
// on, says so once the wait is worth a word, and takes the path once the
// share answers.
TEST_F(HungMount, SaveDialogWaitsForATypedPathAndTakesItOnceItAnswers) {
    mount_->Hold();
    SafetyRelease safety(*mount_, 8s);
    const QString typed = Share() + QStringLiteral("/docs/new list.txt");
    bool open = false;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    QStringList notes;
    qint64 longestGap = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<AnsweringFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll.stop();
        const EventGaps gaps;
        dialog->NameField().clear();
        QTest::keyClicks(&dialog->NameField(), typed);
        QTest::keyClick(&dialog->NameField(), Qt::Key_Return);
        QTest::qWait(int((fs_questions::kNotice + 200ms).count()));
        longestGap = gaps.LongestMs();
        open = dialog->isVisible();
        cursor = dialog->cursor().shape();
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text().contains(typed)) notes << label->text();
        }
        mount_->Release();
    });
    poll.start(10);
    FileDialogRequest request;
    request.title = QStringLiteral("Save");
    request.folder = cwd_.FilePath(QStringLiteral("local"));
    request.name = QStringLiteral("list.txt");
    request.waitNote = QStringLiteral("Does not answer yet:");
    EXPECT_EQ(RunFileDialog(form_.get(), request), typed);
    EXPECT_TRUE(open);
    EXPECT_EQ(cursor, Qt::BusyCursor);
    EXPECT_EQ(notes, QStringList{"Does not answer yet:\n" + typed});
    EXPECT_GE(longestGap, 0);
    EXPECT_LT(longestGap, 100);
    EXPECT_FALSE(safety.Fired());
}

// Destroying Qt's dialog waits for its listing thread, so none is destroyed:
// one whose thread waits on the share (it has listed the folder that holds
// the share's mount point) is not opened again while it waits; four of a
// kind at most are made, then one is opened all the same (its listings stay
// empty, the window goes on); once the share answers they are opened again.
TEST_F(HungMount, FileDialogsWaitingOnTheShareAreNotOpenedAgainWhileTheyWait) {
    mount_->Hold();
    SafetyRelease safety(*mount_, 10s);
    FileDialogRequest beside;
    beside.kind = AnsweringFileDialog::Kind::ChooseDirectory;
    beside.folder = QFileInfo(Share()).path();
    std::vector<const AnsweringFileDialog*> shown;
    for (int opening = 0; opening < 5; ++opening) shown.push_back(OpenAndCancel(beside, 300ms));
    const std::set<const AnsweringFileDialog*> kept(shown.begin(), shown.begin() + 4);
    EXPECT_EQ(kept.size(), 4U);
    EXPECT_EQ(kept.count(shown.back()), 1U);
    EXPECT_FALSE(safety.Fired());

    mount_->Release();
    FileDialogRequest local = beside;
    local.folder = cwd_.FilePath(QStringLiteral("local"));
    QTest::qWait(500);
    EXPECT_EQ(kept.count(OpenAndCancel(local, 50ms)), 1U);
}

// Before: every search into a tree with a directory that never answers left
// one more helper stuck in its read, with two descriptors: 50 searches, 95
// threads more. Now a later search waits for the same read.
TEST_F(HungMount, SearchesOfAHungDirectoryCostOneThreadHoweverMany) {
    mount_.reset();
    ASSERT_NO_FATAL_FAILURE(Mount(false));
    if (!mount_) return;
    mount_->Hold();
    SafetyRelease safety(*mount_, 20s);
    const int threadsBefore = Count("/proc/self/task");
    const int descriptorsBefore = Count("/proc/self/fd");
    for (int search = 1; search <= 5; ++search) {
        Enter(Share(), QStringLiteral("*.txt"));
        QTimer::singleShot(200, form_.get(), [this] { Click(form_->Btn_Stop); });
        Click(form_->Btn_Start);
        // The helpers that read nothing end once the search is over.
        const bool settled =
            QTest::qWaitFor([&] { return Count("/proc/self/task") <= threadsBefore + 1; }, 3000);
        EXPECT_TRUE(settled) << search;
        EXPECT_LE(Count("/proc/self/task"), threadsBefore + 1) << search;
        EXPECT_LE(Count("/proc/self/fd"), descriptorsBefore + 3) << search;
    }
    EXPECT_TRUE(mount_->HoldReached());
    EXPECT_FALSE(safety.Fired());
}

}  // namespace
