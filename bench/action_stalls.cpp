// How long the window goes without handling events when an action of the
// results list meets a mount whose every request hangs, as a network share
// whose server went away: the latency file system (tests/support/latency_fs)
// with its whole share held.
//
//   action_stalls [--hold-ms N] [--lines N]
//
// Each action is driven as a user would: a selection, the keys, the context
// menu's items. From the action on, an event posted to a watcher that posts
// the next one as it receives it stamps each round of event processing; the
// longest gap between two stamps over the next 600 ms (or until the action
// has returned, if later) is the action's stall. A helper releases the share
// after --hold-ms (default 2 000) at the latest, so an action that waits for
// the share ends all the same: its stall is then about that long.
//
// Exit during a search that waits on the share is timed from the click on
// Exit to the window's close. "Save list as…" of --lines lines (default
// 1 000 000) into a local folder gives the stall of taking a long list.

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "bench_window.h"
#include "desktop/file_manager.h"
#include "latency_mount.h"
#include "result_list_model.h"
#include "results_list/result_list_box.h"
#include "results_list/result_list_save.h"
#include "safety_release.h"
#include "toolkit.h"
#include "u_global.h"

namespace {

using bench::Clock;
using test_support::LatencyMount;
using test_support::SafetyRelease;

const QEvent::Type kRoundEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class RoundStamper : public QObject {
  public:
    void Start() {
        stamps.clear();
        running_ = true;
        QCoreApplication::postEvent(this, new QEvent(kRoundEvent));
    }
    void Stop() { running_ = false; }

    std::vector<Clock::time_point> stamps;

  protected:
    bool event(QEvent* event) override {
        if (event->type() != kRoundEvent) return QObject::event(event);
        if (!running_) return true;
        stamps.push_back(Clock::now());
        QCoreApplication::postEvent(this, new QEvent(kRoundEvent));
        return true;
    }

  private:
    bool running_ = false;
};

void RunEventsFor(std::chrono::milliseconds span) {
    const auto end = Clock::now() + span;
    while (Clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The longest gap from `from` over the stamps.
double LongestGap(Clock::time_point from, const std::vector<Clock::time_point>& stamps) {
    double longest = 0;
    Clock::time_point previous = from;
    for (const Clock::time_point stamp : stamps) {
        if (stamp < from) continue;
        longest = std::max(longest, bench::Milliseconds(stamp - previous));
        previous = stamp;
    }
    return longest;
}

void Key(QWidget& widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&widget, &release);
}

// Opens the list's context menu by the Menu key and triggers its item `name`.
void MenuItem(ResultListBox& list, const char* name) {
    Key(list, Qt::Key_Menu);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) throw std::runtime_error("no context menu opened");
    QAction* item = menu->findChild<QAction*>(QLatin1String(name));
    if (item == nullptr) throw std::runtime_error(std::string("no menu item ") + name);
    menu->close();
    item->trigger();
}

struct Fixture {
    std::filesystem::path base;
    std::string share;  // the mount point
    std::string local;  // a folder on the local disk
};

void Write(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << content;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        bench::Arguments args(argc, argv, "usage: action_stalls [--hold-ms N] [--lines N]");
        const auto hold = std::chrono::milliseconds(args.Number("--hold-ms", 2000));
        const int lines = args.Number("--lines", 1000000);
        args.CheckAllUsed();

        bench::UseOffscreenPlatform();
        QApplication app(argc, argv);
        bench::PrintMachine();

        char pattern[] = "/tmp/kelmora-action-stalls-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary directory");
        const std::filesystem::path base = pattern;
        Write(base / "source/docs/a.txt", "first\nsecond\n");
        Write(base / "source/docs/b.txt", "b\n");
        Write(base / "source/sub/c.txt", "c\n");
        Write(base / "local/l.txt", "local\n");
        test_support::LatencyOptions options;
        options.delayMs = 0;
        options.holdEverything = true;
        std::unique_ptr<LatencyMount> mount;
        try {
            mount = std::make_unique<LatencyMount>((base / "source").string(), options);
        } catch (const test_support::LatencyFsUnavailable& why) {
            std::printf("the latency file system cannot be mounted here: %s\n", why.what());
            std::error_code ignored;
            std::filesystem::remove_all(base, ignored);
            return 0;
        }
        const std::string share = mount->Path();
        const std::string local = (base / "local").string();

        bench::ShownMainWindow window;
        TF_Menu& form = window.Form();
        ResultListBox& list = *form.LB_Ergebnisse;
        // What would go to the desktop or stay open is answered here.
        const file_manager::FolderOpener previousOpener =
            file_manager::SetFolderOpener([](const QUrl&) {});
        toolkit::SetDialogHook([](QMessageBox& box, toolkit::DialogKind) {
            QTimer::singleShot(0, &box, [&box] { box.done(0); });
        });
        QTimer closeDialogs;
        QObject::connect(&closeDialogs, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget();
                modal != nullptr && modal->objectName() == QStringLiteral("openWithDialog")) {
                modal->close();
            }
        });
        closeDialogs.start(20);
        QString saveTarget;
        SetSaveNameChooser([&](QWidget*, const QString&, const QString&) { return saveTarget; });

        auto fill = [&] {
            list.Clear();
            for (const char* name : {"/docs/a.txt", "/docs/b.txt", "/sub/c.txt"}) {
                const std::string path = share + name;
                list.Lines().Append(path);
            }
            list.Lines().Append(local + "/l.txt");
            list.setFocus();
        };

        RoundStamper stamper;
        std::printf("share held for at most %lld ms per action\n",
                    static_cast<long long>(hold.count()));
        // `state`, when given, tells what the window shows right after the action.
        auto measure = [&](const char* name, const std::function<void()>& action,
                           const std::function<std::string()>& state = {}) {
            fill();
            RunEventsFor(std::chrono::milliseconds(50));
            mount->Hold();
            SafetyRelease safety(*mount, hold);
            stamper.Start();
            const auto start = Clock::now();
            action();
            const auto returned = Clock::now();
            const std::string shown = state ? ", " + state() : std::string();
            RunEventsFor(std::chrono::milliseconds(600));
            stamper.Stop();
            const double stall = LongestGap(start, stamper.stamps);
            safety.Finish();
            mount->Release();
            std::printf("  %-44s longest gap %8.1f ms, action returned after %8.1f ms%s%s\n", name,
                        stall, bench::Milliseconds(returned - start),
                        safety.Fired() ? " (waited for the release)" : "", shown.c_str());
            // What waited on the share ends before the next action.
            RunEventsFor(std::chrono::milliseconds(400));
        };

        measure(
            "select 4 share files, then a local one",
            [&] {
                for (int selection = 0; selection < 4; ++selection)
                    list.SetItemIndex(selection % 3);
                list.SetItemIndex(3);
            },
            [&] {
                return std::string(form.FileDetailsPending() ? "the local file waits"
                                                             : "the local file is shown");
            });
        measure("Open (Ctrl+Return) x3", [&] {
            list.SetItemIndex(0);
            for (int open = 0; open < 3; ++open) Key(list, Qt::Key_Return, Qt::ControlModifier);
        });
        measure("Open with... x3", [&] {
            list.SetItemIndex(0);
            for (int ask = 0; ask < 3; ++ask) MenuItem(list, "resultOpenWith");
        });
        measure("Move to Trash", [&] {
            list.SetItemIndex(1);
            MenuItem(list, "resultMoveToTrash");
        });
        measure("Save list as... (local folder)", [&] {
            saveTarget = QString::fromStdString(local + "/list.txt");
            MenuItem(list, "resultSaveList");
        });
        measure("Save list with details... (local folder)", [&] {
            saveTarget = QString::fromStdString(local + "/details.csv");
            MenuItem(list, "resultSaveDetails");
        });
        measure("Save list as... (folder on the share)", [&] {
            saveTarget = QString::fromStdString(share + "/docs/list.txt");
            MenuItem(list, "resultSaveList");
        });

        // A long list into a local folder, nothing held.
        {
            list.Clear();
            list.BeginUpdate();
            std::string path = local + "/";
            const std::size_t stem = path.size();
            for (int line = 0; line < lines; ++line) {
                path.resize(stem);
                path += "folder-" + std::to_string(line % 1000) + "/file-" + std::to_string(line);
                list.Lines().Append(path);
            }
            list.EndUpdate();
            // The view takes in the new rows first.
            RunEventsFor(std::chrono::milliseconds(3000));
            saveTarget = QString::fromStdString(local + "/million.txt");
            stamper.Start();
            const auto start = Clock::now();
            MenuItem(list, "resultSaveList");
            const auto returned = Clock::now();
            RunEventsFor(std::chrono::milliseconds(1500));
            stamper.Stop();
            std::printf(
                "  Save list as... of %d lines (local)      longest gap %8.1f ms, action "
                "returned after %8.1f ms\n",
                lines, LongestGap(start, stamper.stamps), bench::Milliseconds(returned - start));
            list.Clear();
        }

        // Exit during a search that waits on the share.
        {
            Settings.AktDir = QString::fromStdString(share);
            Settings.AktMaske = QStringLiteral("*.txt");
            mount->Hold();
            SafetyRelease safety(*mount, hold);
            Clock::time_point exitAt;
            QTimer::singleShot(300, &form, [&] {
                exitAt = Clock::now();
                form.Men_Ende->trigger();
            });
            stamper.Start();
            form.SucheStarten();
            while (form.isVisible() && Clock::now() - exitAt < hold + std::chrono::seconds(2)) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            const auto closed = Clock::now();
            stamper.Stop();
            safety.Finish();
            mount->Release();
            std::printf("  %-44s closed after %8.1f ms%s\n", "Exit during a search on the share",
                        bench::Milliseconds(closed - exitAt),
                        safety.Fired() ? " (waited for the release)" : "");
        }

        file_manager::SetFolderOpener(previousOpener);
        RunEventsFor(std::chrono::milliseconds(300));
        mount.reset();
        std::error_code ignored;
        std::filesystem::remove_all(base, ignored);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "action_stalls: %s\n", error.what());
        return 1;
    }
}
