#include "hung_actions.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "desktop/file_manager.h"
#include "latency_mount.h"
#include "main_window/u_menu.h"
#include "main_window_session.h"
#include "result_list_model.h"
#include "results_list/result_list_box.h"
#include "safety_release.h"
#include "toolkit.h"
#include "widgets/directory_edit.h"

namespace test_support {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

std::int64_t Ms(Clock::duration span) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
}

// The longest gap between two ticks of a timer on the window's thread, from
// construction to Longest(); a gap still open then counts too.
class StallMeter : public QObject {
  public:
    StallMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        clock_.start();
        timer_.start(2ms);
    }
    std::int64_t Longest() const { return std::max<qint64>(longest_, clock_.elapsed()); }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

// Answers every modal dialog once it has been open for a moment, as a user
// would: a file dialog with `typed` typed into its name field and Return,
// when a row asked for that; else a save dialog with a new file in
// `saveFolder`, any other one by cancelling or closing it.
class DialogAnswerer : public QObject {
  public:
    DialogAnswerer(QString saveFolder, const QString& typed, std::vector<std::string>& failures)
        : saveFolder_(std::move(saveFolder)), typed_(typed), failures_(failures) {
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
        timer_.start(10ms);
    }
    int Answered() const { return answered_; }

  private:
    void Look() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog != seen_) {
            seen_ = dialog;
            since_.start();
            return;
        }
        if (dialog == nullptr || since_.elapsed() < 150) return;
        seen_ = nullptr;
        ++answered_;
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (files != nullptr && !typed_.isEmpty()) {
            TypeAndAccept(*files);
            return;
        }
        if (files != nullptr && files->acceptMode() == QFileDialog::AcceptSave) {
            files->selectFile(saveFolder_ + QStringLiteral("/saved-%1.txt").arg(answered_));
            // QFileDialog's accept() checks the name, as its Save button does.
            static_cast<QDialog*>(files)->accept();
            return;
        }
        dialog->reject();
    }

    // Typed into the field that has the focus (the name field), key by key;
    // a dialog still waiting for the share after a moment is cancelled.
    void TypeAndAccept(QFileDialog& dialog) {
        const QPointer<QFileDialog> open(&dialog);
        QWidget* field = QApplication::focusWidget();
        if (qobject_cast<QLineEdit*>(field) == nullptr) {
            failures_.push_back("the file dialog's name field has no focus");
            dialog.reject();
            return;
        }
        QTest::keyClicks(field, typed_);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::qWait(300);
        if (!open || !open->isVisible()) {
            failures_.push_back("the file dialog closed before the share answered");
            return;
        }
        open->reject();
    }

    QString saveFolder_;
    const QString& typed_;
    std::vector<std::string>& failures_;
    QTimer timer_;
    QPointer<QDialog> seen_;
    QElapsedTimer since_;
    int answered_ = 0;
};

}  // namespace

// The window of one row: searched the share while it answered, then driven
// while it is held.
class HungWindow : public MainWindowSession {
  public:
    HungWindow() : MainWindowSession(SampleIni("", "", "3000", "ENG")) {
        previousOpener_ =
            file_manager::SetFolderOpener([this](const QUrl& url) { opened_ << url; });
    }
    ~HungWindow() {
        form_.reset();
        file_manager::SetFolderOpener(previousOpener_);
        if (mount_) mount_->Release();
    }
    HungWindow(const HungWindow&) = delete;
    HungWindow& operator=(const HungWindow&) = delete;

    void Prepare() {
        if (!cwd_.Write(QStringLiteral("share/docs/a.txt"), "first\nsecond\n") ||
            !cwd_.Write(QStringLiteral("share/sub/c.txt"), "c") ||
            !cwd_.Write(QStringLiteral("saved/.keep"), "")) {
            throw std::runtime_error("cannot write the share's files");
        }
        LatencyOptions options;
        options.delayMs = 0;
        options.holdEverything = true;
        mount_ = std::make_unique<LatencyMount>(
            QFile::encodeName(cwd_.FilePath(QStringLiteral("share"))).toStdString(), options);
        if (!ReadSettings()) throw std::runtime_error("the settings could not be read");
        if (!ShowWindow()) throw std::runtime_error("the main window did not become active");
        StartSearch(Share(), QStringLiteral("*.txt"));
        heldRow_ = int(Lines().indexOf(Share() + QStringLiteral("/docs/a.txt")));
        if (heldRow_ < 0 || List().Count() != 3) {
            throw std::runtime_error("the search of the share did not find its two files");
        }
    }

    LatencyMount& Mount() { return *mount_; }
    QString Share() const { return QString::fromStdString(mount_->Path()); }
    // The folder that holds the share's mount point, and no more.
    QString ShareParent() const { return QFileInfo(Share()).path(); }
    QString SaveFolder() const { return cwd_.FilePath(QStringLiteral("saved")); }
    void Fail(std::string what) { failures_.push_back(std::move(what)); }
    // What the runner types into the next file dialog's name field before
    // Return; empty: it answers as it answers every dialog.
    QString& TypedIntoFileDialogs() { return typedIntoFileDialogs_; }
    std::vector<std::string>& Failures() { return failures_; }

    // What a row leaves behind shows itself: the held questions are asked.
    static void Settle() { QTest::qWait(300); }

    void SelectHeld() {
        List().setFocus();
        List().SetItemIndex(heldRow_);
    }

    // The held line's context menu, opened with the Menu key; the item
    // named `name` chosen with Return.
    void ChooseFromMenu(const char* name) {
        SelectHeld();
        QTest::keyClick(&List(), Qt::Key_Menu);
        if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000)) {
            Fail("no context menu opened");
            return;
        }
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        auto* item = menu == nullptr ? nullptr : menu->findChild<QAction*>(QLatin1String(name));
        if (item == nullptr) {
            Fail(std::string("the context menu has no ") + name);
            if (menu != nullptr) menu->close();
            return;
        }
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
    }

    // Starts a search of `directory` and clicks Stop after `after`; a
    // failure when the walk goes on for long after Stop. The walk's end is
    // the separator line it appends (the tone follows it).
    void SearchAndStop(const QString& directory, std::chrono::milliseconds after) {
        Enter(directory, QStringLiteral("*.txt"));
        std::optional<Clock::time_point> stopped;
        std::optional<Clock::time_point> walkEnd;
        const QMetaObject::Connection watch =
            QObject::connect(&List().Model(), &QAbstractItemModel::rowsInserted, &Form(),
                             [this, &walkEnd](const QModelIndex&, int first, int) {
                                 if (List().Line(first) == QStringLiteral(" "))
                                     walkEnd = Clock::now();
                             });
        QTimer::singleShot(after, &Form(), [this, &stopped] {
            stopped = Clock::now();
            Click(Form().Btn_Stop);
        });
        Click(Form().Btn_Start);
        QObject::disconnect(watch);
        if (!stopped || !walkEnd || *walkEnd < *stopped) {
            Fail("the search ended before Stop");
        } else if (const auto late = Ms(*walkEnd - *stopped); late > 100) {
            Fail("the search ended " + std::to_string(late) + " ms after Stop");
        }
    }

    // Exit, as the File menu's item; the close is timed from here.
    void Exit() {
        if (!exitAt_) exitAt_ = Clock::now();
        Form().Men_Ende->trigger();
    }

    // Types `text` into the directory field, key by key, after emptying it.
    void TypeDirectory(const QString& text) {
        QLineEdit* edit = Form().DirEdit->Edit();
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // The names of the folders the directory field offers for `typed`, once
    // it offers any (within `within`); the folders are read off the window's
    // thread.
    QStringList Offered(const QString& typed, std::chrono::milliseconds within) {
        QCompleter* completer = Form().DirEdit->Edit()->completer();
        if (completer == nullptr) return {};
        QElapsedTimer clock;
        clock.start();
        do {
            TypeDirectory(typed);
            QTest::qWait(50);
        } while (completer->completionCount() == 0 && clock.elapsed() < within.count());
        QStringList offered;
        const QAbstractItemModel* model = completer->completionModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            offered << model->index(row, 0).data().toString();
        }
        return offered;
    }

    // Exit unless a row asked for it, then waits for the window to be hidden
    // with no search running; the milliseconds from Exit, or -1.
    std::int64_t Close(std::chrono::milliseconds limit) {
        if (!exitAt_) Exit();
        const auto closed = [this] { return !Form().isVisible() && !Form().SearchRunning(); };
        const auto deadline = *exitAt_ + limit;
        while (!closed() && Clock::now() < deadline) QTest::qWait(5);
        if (!closed()) return -1;
        return Ms(hiddenAt_.value_or(Clock::now()) - *exitAt_);
    }

    // Destroys the window; the stall meter sees how long that takes.
    void Destroy() { form_.reset(); }

    void WatchHiding() {
        hideWatch_ = std::make_unique<HideWatch>(hiddenAt_);
        Form().installEventFilter(hideWatch_.get());
    }

  private:
    class HideWatch : public QObject {
      public:
        explicit HideWatch(std::optional<Clock::time_point>& at) : at_(at) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide && !at_) at_ = Clock::now();
            return false;
        }

      private:
        std::optional<Clock::time_point>& at_;
    };

    std::unique_ptr<LatencyMount> mount_;
    int heldRow_ = -1;
    QList<QUrl> opened_;
    file_manager::FolderOpener previousOpener_;
    std::optional<Clock::time_point> exitAt_;
    std::optional<Clock::time_point> hiddenAt_;
    std::unique_ptr<HideWatch> hideWatch_;
    std::vector<std::string> failures_;
    QString typedIntoFileDialogs_;
};

namespace {

void Menu(HungWindow& window, const char* item) {
    window.ChooseFromMenu(item);
    HungWindow::Settle();
}

// Typing in the share and beside it; then a folder elsewhere is still
// offered (a completion held by the share once stopped for the session).
void TypeForCompletion(HungWindow& window) {
    window.TypeDirectory(window.Share() + QStringLiteral("/d"));
    HungWindow::Settle();
    window.TypeDirectory(window.ShareParent() + QStringLiteral("/m"));
    HungWindow::Settle();
    const QString elsewhere = window.SaveFolder().section(QLatin1Char('/'), 0, -2);
    const QStringList offered = window.Offered(elsewhere + QStringLiteral("/sa"), 2s);
    if (!offered.contains(QStringLiteral("saved"))) {
        window.Fail("a folder that answers is not offered once the share was typed");
    }
    // The same where a user saw it stop: the documentation's folder.
    if (QFileInfo(QStringLiteral("/usr/share/doc")).isDir() &&
        !window.Offered(QStringLiteral("/usr/share/do"), 2s).contains(QStringLiteral("doc"))) {
        window.Fail("/usr/share/do does not offer doc once the share was typed");
    }
}

void Chooser(HungWindow& window, const QString& field) {
    window.Form().DirEdit->SetText(field);
    QTest::mouseClick(window.Form().DirEdit->Button(), Qt::LeftButton);
    if (window.Form().DirEdit->Text() != field) window.Fail("the chooser changed the field");
}

// A path on the share typed into a file dialog and accepted with Return: the
// dialog waits for the share's answer, and is cancelled meanwhile.
void TypedIntoDialog(HungWindow& window, const QString& inShare,
                     const std::function<void(HungWindow&)>& open) {
    window.TypedIntoFileDialogs() = window.Share() + inShare;
    open(window);
}

// The first file dialog of a process loads and sets up Qt's dialog machinery
// on the window's thread (over 100 ms on a busy machine), whatever folder it
// shows: done once, on a folder that answers, before any row is measured,
// so that the first row with a dialog measures what the share costs it.
void WarmUpFileDialogs(const QString& folder) {
    static bool warm = false;
    if (warm) return;
    warm = true;
    QFileDialog dialog(nullptr, QString(), folder);
    dialog.show();
    QTest::qWait(100);
    dialog.hide();
}

}  // namespace

const std::vector<HungAction>& HungActions() {
    static const std::vector<HungAction> table = {
        {"Select", "select a line",
         [](HungWindow& w) {
             w.SelectHeld();
             HungWindow::Settle();
         }},
        {"StartInTheShare", "Start in the share, then Stop",
         [](HungWindow& w) { w.SearchAndStop(w.Share(), 300ms); }},
        {"StopInsideTheShare", "Stop a search held inside the share",
         [](HungWindow& w) { w.SearchAndStop(w.ShareParent(), 300ms); }},
        {"Open", "Open", [](HungWindow& w) { Menu(w, "resultOpen"); }},
        {"OpenWith", "Open with…", [](HungWindow& w) { Menu(w, "resultOpenWith"); }},
        {"ShowInFileManager", "Show in file manager",
         [](HungWindow& w) { Menu(w, "resultShowInFileManager"); }},
        {"Properties", "Properties", [](HungWindow& w) { Menu(w, "resultProperties"); }},
        {"Copies", "Copy path, Copy name, Copy folder path",
         [](HungWindow& w) {
             for (const char* item : {"resultCopyPath", "resultCopyName", "resultCopyFolder"}) {
                 Menu(w, item);
             }
         }},
        {"CopyFile", "Copy file", [](HungWindow& w) { Menu(w, "resultCopyFile"); }},
        {"MoveToTrash", "Move to Trash", [](HungWindow& w) { Menu(w, "resultMoveToTrash"); }},
        {"SaveList", "Save list as…", [](HungWindow& w) { Menu(w, "resultSaveList"); }},
        {"SaveListWithDetails", "Save list with details…",
         [](HungWindow& w) { Menu(w, "resultSaveDetails"); }},
        {"SaveDialogTypedPath", "save dialog: a path typed on the share and accepted",
         [](HungWindow& w) {
             TypedIntoDialog(w, QStringLiteral("/docs/new list.txt"),
                             [](HungWindow& w) { Menu(w, "resultSaveList"); });
         }},
        {"ChooserInTheShare", "directory chooser on a folder of the share",
         [](HungWindow& w) { Chooser(w, w.Share() + QStringLiteral("/docs")); }},
        {"ChooserBesideTheShare", "directory chooser on the folder that holds the share",
         [](HungWindow& w) { Chooser(w, w.ShareParent()); }},
        {"ChooserTypedPath", "directory chooser: a folder of the share typed and accepted",
         [](HungWindow& w) {
             TypedIntoDialog(w, QStringLiteral("/docs"),
                             [](HungWindow& w) { Chooser(w, w.ShareParent()); });
         }},
        {"TypeForCompletion", "typing a path for completion", TypeForCompletion},
        {"Sort", "Sort",
         [](HungWindow& w) {
             w.Form().Men_Sort->trigger();
             HungWindow::Settle();
         }},
        {"Clear", "Clear",
         [](HungWindow& w) {
             w.SelectHeld();
             w.Click(w.Form().Btn_ListeDel);
             HungWindow::Settle();
         }},
        {"Language", "the language",
         [](HungWindow& w) {
             w.Form().Men_Deutsch->trigger();
             HungWindow::Settle();
         }},
        {"Help", "Help", [](HungWindow& w) { w.Form().Men_Hilfe->trigger(); }},
        {"About", "About", [](HungWindow& w) { w.Form().Men_Ueber->trigger(); }},
        {"ExitDuringASearch", "Exit during a search",
         [](HungWindow& w) {
             w.Enter(w.Share(), QStringLiteral("*.txt"));
             QTimer::singleShot(300ms, &w.Form(), [&w] { w.Exit(); });
             w.Click(w.Form().Btn_Start);
         }},
        {"ExitAfterASearch", "Exit after a search, the pane waiting",
         [](HungWindow& w) {
             w.SelectHeld();
             HungWindow::Settle();
             w.Exit();
         }},
    };
    return table;
}

void PrepareHungDesktop() {
    // Read once, at the program's first use of the bus and of the trash.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelmora-hung-actions-bus");
    static QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
}

HungActionFigures RunHungAction(const HungAction& action, const HungRunOptions& options) {
    HungWindow window;
    window.Prepare();
    WarmUpFileDialogs(window.SaveFolder());
    window.WatchHiding();
    HungActionFigures figures;
    window.Mount().Hold();
    {
        SafetyRelease safety(window.Mount(), options.holdLimit);
        const DialogAnswerer answerer(window.SaveFolder(), window.TypedIntoFileDialogs(),
                                      window.Failures());
        const StallMeter stalls;
        action.act(window);
        figures.closeMs = window.Close(options.closeLimit);
        window.Destroy();
        // Whatever the destruction queued runs as well.
        QTest::qWait(20);
        figures.longestStallMs = stalls.Longest();
        figures.heldToTheEnd = !safety.Fired();
    }
    window.Mount().Release();
    // Closing the last window counts as a request to end the application.
    toolkit::ResetTerminationForTests();
    figures.failures = std::move(window.Failures());
    return figures;
}

}  // namespace test_support
