// How long the window goes without handling events during a search: the gaps
// between two event-processing rounds while TF_Menu::SucheStarten walks a
// tree of many small directories (99th percentile and maximum), and while it
// lists one directory of 100 000 files, where events run only before and
// after the listing.
//
//   event_gaps [--small] [--rounds N] [--hold-ms N] [--hung-tree DIR] [--hung-only]
//              [--actions-only] [--action KEY] [TREE_DIR [BIG_DIR]]
//
// A round is seen by an event posted to a watcher that posts the next one as
// it receives it: Qt delivers an event posted during delivery only in the
// next round, so each round stamps the clock once. The walk's gaps run from
// the round SucheStarten lets run before it to the end of the walk (the
// separator line appended right after it). Two gaps outside the walk are
// reported apart: from the click (the call of SucheStarten) to the first
// round, where the settings file is written, and from the end of the walk to
// the next round (status line, then the signal tone opens the sound device
// and waits in an event loop).
//
// The hung directory: a small tree seen through the latency file system
// (tests/support/latency_fs), one directory's listing held as on a hung
// network mount. Once the held read has waited a moment, a helper thread
// clicks Stop (posted to the window, as the click of a user would arrive)
// and reports the longest gap of the walk and the time from the click to the
// walk's end. Where the window cannot run events while the read is held, it
// sees the click only after the hold is released: the helper releases it
// after --hold-ms (default 3 000) at the latest, so the benchmark always ends,
// and says whether the walk ended with the read still held. --hung-only runs
// this case alone.
//
// The window's actions on a share that hangs: every action of the window (the
// table of tests/support/hung_actions, which test_hung_actions runs too) in a
// fresh window whose lines name files on a share whose every request is held,
// with the longest stall of the window's event loop (the longest gap between
// two ticks of a 2 ms timer) from the hold to the window's destruction, and
// the time from Exit to the closed window. A row whose window waits for the
// share ends when a safety thread lets the share answer, after --hold-ms.
// --actions-only runs this table alone, --action KEY only its row KEY (the
// test's name of the row, such as SaveList).

#include <dirent.h>

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <atomic>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "bench_tree.h"
#include "bench_window.h"
#include "hung_actions.h"
#include "latency_mount.h"
#include "result_list_model.h"
#include "results_list/result_list_box.h"
#include "u_global.h"

namespace {

using bench::Clock;

const QEvent::Type kRoundEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class RoundStamper : public QObject {
  public:
    std::vector<Clock::time_point> stamps;
    bool walkEnded = false;

    void Start() {
        stamps.clear();
        walkEnded = false;
        stopping_ = false;
        QCoreApplication::postEvent(this, new QEvent(kRoundEvent));
    }

  protected:
    bool event(QEvent* event) override {
        if (event->type() != kRoundEvent) return QObject::event(event);
        if (stopping_) return true;
        stamps.push_back(Clock::now());
        // The first round after the walk closes the last gap.
        if (walkEnded) {
            stopping_ = true;
            return true;
        }
        QCoreApplication::postEvent(this, new QEvent(kRoundEvent));
        return true;
    }

  private:
    bool stopping_ = false;
};

struct Gaps {
    std::vector<double> all;        // ms, every gap of every walk
    std::vector<double> firstGaps;  // ms, click to first round
    std::vector<double> afterGaps;  // ms, end of the walk to the next round
    std::vector<double> maxima;     // ms, the longest gap of each walk
    std::int64_t files = 0;
};

// Runs `atWalkEnd` when the search appends its separator line, right after the
// walk: the last row insertion of a search.
QMetaObject::Connection AtWalkEnd(TF_Menu& form, std::function<void()> atWalkEnd) {
    return QObject::connect(
        &form.LB_Ergebnisse->Model(), &QAbstractItemModel::rowsInserted, &form,
        [&form, atWalkEnd = std::move(atWalkEnd)](const QModelIndex&, int first, int) {
            if (form.LB_Ergebnisse->Model().rowCount() == first + 1 &&
                form.LB_Ergebnisse->Line(first) == QStringLiteral(" ")) {
                atWalkEnd();
            }
        });
}

void Search(bench::ShownMainWindow& window, RoundStamper& stamper, const std::string& dir,
            const QString& mask, Gaps& gaps) {
    TF_Menu& form = window.Form();
    form.Btn_ListeDelClick();
    // The cleared list is painted before the click on Start, as for a user.
    window.WaitForListPaint();
    Settings.AktDir = QString::fromStdString(dir);
    Settings.AktMaske = mask;
    std::size_t walkRounds = 0;
    Clock::time_point walkEnd;
    const QMetaObject::Connection watch = AtWalkEnd(form, [&] {
        walkEnd = Clock::now();
        stamper.walkEnded = true;
        walkRounds = stamper.stamps.size();
    });
    stamper.Start();
    const auto click = Clock::now();
    form.SucheStarten();
    QObject::disconnect(watch);
    if (!stamper.walkEnded || walkRounds == 0 || stamper.stamps.size() <= walkRounds) {
        throw std::runtime_error("the search ended without a round before and after its walk");
    }

    gaps.firstGaps.push_back(bench::Milliseconds(stamper.stamps.front() - click));
    gaps.afterGaps.push_back(bench::Milliseconds(stamper.stamps[walkRounds] - walkEnd));
    double longest = 0;
    for (std::size_t i = 1; i <= walkRounds; ++i) {
        const Clock::time_point end = i < walkRounds ? stamper.stamps[i] : walkEnd;
        const double gap = bench::Milliseconds(end - stamper.stamps[i - 1]);
        gaps.all.push_back(gap);
        longest = std::max(longest, gap);
    }
    gaps.maxima.push_back(longest);
    gaps.files = SearchState.DateiAnzahl;
}

void Report(const char* title, const Gaps& gaps, int rounds) {
    std::printf("%s: %lld files found, %zu gaps in %d searches\n", title,
                static_cast<long long>(gaps.files), gaps.all.size(), rounds);
    std::printf("  gap 50th %.3f ms, 99th %.3f ms, 99.9th %.3f ms, max %.3f ms\n",
                bench::Percentile(gaps.all, 0.5), bench::Percentile(gaps.all, 0.99),
                bench::Percentile(gaps.all, 0.999), bench::Summarise(gaps.all).max);
    bench::PrintSummary("longest gap per walk", bench::Summarise(gaps.maxima));
    bench::PrintSummary("click to first round", bench::Summarise(gaps.firstGaps));
    bench::PrintSummary("end of walk to next round", bench::Summarise(gaps.afterGaps));
}

// The first subdirectory of `root` in listing order: the old walk enters it
// first, so most of the walk lies behind the held read.
std::string FirstSubdirectory(const std::string& root) {
    DIR* dir = ::opendir(root.c_str());
    if (dir == nullptr) throw std::runtime_error("cannot list " + root);
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (entry->d_type == DT_DIR && name != "." && name != "..") {
            found = name;
            break;
        }
    }
    ::closedir(dir);
    if (found.empty()) throw std::runtime_error(root + " has no subdirectory");
    return found;
}

struct HungRounds {
    std::vector<double> maxima;      // ms, the longest gap of each walk
    std::vector<double> stopToEnd;   // ms, the click on Stop to the walk's end
    std::vector<double> heldToStop;  // ms, the read held to the click
    int endedWhileHeld = 0;          // walks that ended before the release
    int releasedByTimeout = 0;       // holds the helper had to release
    int stopsBeforeHold = 0;         // walks that never reached the held read
};

// Clicks Stop once the held read has waited `settle`, then releases the hold
// when the walk has ended or `holdLimit` after the click at the latest.
class StopClicker {
  public:
    StopClicker(test_support::LatencyMount& mount, QPushButton* stop,
                std::chrono::milliseconds settle, std::chrono::milliseconds holdLimit)
        : thread_([this, &mount, stop, settle, holdLimit] {
              // A walk that ends without asking for the held listing gets no click.
              const auto giveUp = Clock::now() + std::chrono::seconds(60);
              while (!mount.HoldReached() && !walkEnded_ && Clock::now() < giveUp) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
              const bool holdReached = mount.HoldReached();
              heldAt = Clock::now();
              if (holdReached) std::this_thread::sleep_for(settle);
              // After 60 s without the held read, Stop ends a walk still running.
              if (holdReached || !walkEnded_) {
                  QMetaObject::invokeMethod(stop, &QAbstractButton::click, Qt::QueuedConnection);
              }
              stoppedAt = Clock::now();
              while (!walkEnded_ && Clock::now() - stoppedAt < holdLimit) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
              releasedByTimeout = !walkEnded_;
              mount.Release();
              reached = holdReached;
          }) {}

    // Called on the window's thread when the walk has ended.
    void WalkEnded() { walkEnded_ = true; }

    // Waits for the helper; after that the fields below are valid.
    void Finish() { thread_.join(); }

    // Written by the helper only.
    Clock::time_point heldAt;
    Clock::time_point stoppedAt;
    bool releasedByTimeout = false;
    bool reached = false;

  private:
    std::atomic<bool> walkEnded_{false};
    // Last, so that it starts after the fields above exist and is joined
    // (std::jthread) before they go, on every path.
    std::jthread thread_;
};

void HungSearch(bench::ShownMainWindow& window, RoundStamper& stamper,
                test_support::LatencyMount& mount, std::chrono::milliseconds holdLimit,
                HungRounds& rounds) {
    TF_Menu& form = window.Form();
    form.Btn_ListeDelClick();
    window.WaitForListPaint();
    Settings.AktDir = QString::fromStdString(mount.Path());
    Settings.AktMaske = QStringLiteral("*.txt");
    mount.Hold();
    // The helper ends by itself within holdLimit of its click.
    StopClicker clicker(mount, form.Btn_Stop, std::chrono::milliseconds(300), holdLimit);
    std::size_t walkRounds = 0;
    Clock::time_point walkEnd;
    const QMetaObject::Connection watch = AtWalkEnd(form, [&] {
        walkEnd = Clock::now();
        clicker.WalkEnded();
        stamper.walkEnded = true;
        walkRounds = stamper.stamps.size();
    });
    stamper.Start();
    form.SucheStarten();
    QObject::disconnect(watch);
    clicker.WalkEnded();
    clicker.Finish();
    if (!stamper.walkEnded || walkRounds == 0) {
        throw std::runtime_error("the hung search ended without a round before its walk");
    }
    double longest = 0;
    for (std::size_t i = 1; i <= walkRounds; ++i) {
        const Clock::time_point end = i < walkRounds ? stamper.stamps[i] : walkEnd;
        longest = std::max(longest, bench::Milliseconds(end - stamper.stamps[i - 1]));
    }
    rounds.maxima.push_back(longest);
    if (!clicker.reached) {
        ++rounds.stopsBeforeHold;
        return;
    }
    rounds.stopToEnd.push_back(bench::Milliseconds(walkEnd - clicker.stoppedAt));
    rounds.heldToStop.push_back(bench::Milliseconds(clicker.stoppedAt - clicker.heldAt));
    if (clicker.releasedByTimeout) {
        ++rounds.releasedByTimeout;
    } else {
        ++rounds.endedWhileHeld;
    }
}

void HungDirectory(bench::ShownMainWindow& window, RoundStamper& stamper, const std::string& root,
                   const BenchTreeShape& shape, int holdMs, int rounds) {
    const BenchTree tree = BuildBenchTree(root, shape);
    const std::string held = FirstSubdirectory(tree.root);
    std::printf("hung directory: latency file system (2 ms), listing of %s/%s held; mask *.txt\n",
                tree.root.c_str(), held.c_str());
    try {
        test_support::LatencyMount mount(tree.root, {2, held});
        HungRounds hung;
        for (int i = 0; i < rounds; ++i) {
            HungSearch(window, stamper, mount, std::chrono::milliseconds(holdMs), hung);
        }
        std::printf(
            "  %d searches: %d ended with the read still held, %d only after the hold was "
            "released (%d ms after Stop), %d never reached the held read\n",
            rounds, hung.endedWhileHeld, hung.releasedByTimeout, holdMs, hung.stopsBeforeHold);
        bench::PrintSummary("longest gap per walk", bench::Summarise(hung.maxima));
        if (!hung.stopToEnd.empty()) {
            bench::PrintSummary("Stop click to walk's end", bench::Summarise(hung.stopToEnd));
            bench::PrintSummary("read held to Stop click", bench::Summarise(hung.heldToStop));
        }
    } catch (const test_support::LatencyFsUnavailable& error) {
        std::printf("  skipped: %s\n", error.what());
    }
}

// One run of each action; a row that has to be let go by the safety thread
// shows a stall of about the hold limit.
void ActionTable(int holdMs, const std::string& only) {
    std::printf("actions on a share whose every request is held (safety release after %d ms):\n",
                holdMs);
    std::printf("  %-52s %12s %12s\n", "action", "longest stall", "Exit→closed");
    test_support::HungRunOptions options;
    options.holdLimit = std::chrono::milliseconds(holdMs);
    options.closeLimit = std::chrono::milliseconds(holdMs + 1000);
    for (const test_support::HungAction& action : test_support::HungActions()) {
        if (!only.empty() && only != action.key) continue;
        try {
            const test_support::HungActionFigures figures =
                test_support::RunHungAction(action, options);
            // Padded by characters, not bytes: a label may hold "…".
            const QString label = QString::fromUtf8(action.label);
            const QByteArray padded =
                (label + QString(qMax(0, 52 - int(label.size())), u' ')).toUtf8();
            std::printf("  %s %9lld ms %7lld ms%s\n", padded.constData(),
                        static_cast<long long>(figures.longestStallMs),
                        static_cast<long long>(figures.closeMs),
                        figures.heldToTheEnd ? "" : "  (waited for the share)");
            for (const std::string& failure : figures.failures) {
                std::printf("    %s\n", failure.c_str());
            }
        } catch (const test_support::LatencyFsUnavailable& error) {
            std::printf("  skipped: %s\n", error.what());
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        bench::Arguments args(argc, argv,
                              "usage: event_gaps [--small] [--rounds N] [--hold-ms N] "
                              "[--hung-tree DIR] [--hung-only] [--actions-only] [--action KEY] "
                              "[TREE_DIR [BIG_DIR]]");
        const bool small = args.Flag("--small");
        const int rounds = args.Number("--rounds", 3);
        const int holdMs = args.Number("--hold-ms", 3000);
        const bool hungOnly = args.Flag("--hung-only");
        const bool actionsOnly = args.Flag("--actions-only");
        const std::string onlyAction = args.Text("--action", "");
        const std::string hungRoot = args.Text(
            "--hung-tree", small ? "/tmp/kelmora-bench-hung-small" : "/tmp/kelmora-bench-hung");
        const std::string treeRoot =
            args.Positional(small ? "/tmp/kelmora-bench-tree-small" : "/tmp/kelmora-bench-tree");
        const std::string bigRoot = args.Positional(small ? "/tmp/kelmora-bench-bigdir-small"
                                                          : "/tmp/kelmora-bench-bigdir");
        args.CheckAllUsed();

        bench::UseOffscreenPlatform();
        test_support::PrepareHungDesktop();
        QApplication app(argc, argv);
        bench::PrintMachine();
        if (actionsOnly) {
            ActionTable(holdMs, onlyAction);
            return 0;
        }
        bench::ShownMainWindow window;
        RoundStamper stamper;
        if (!hungOnly) {
            const BenchTreeShape treeShape = small ? SmallBenchTree() : BenchTreeShape{};
            BenchTreeShape bigShape;
            bigShape.files = small ? 1000 : 100000;
            bigShape.directories = 1;
            bigShape.directoryLinks = 0;
            const BenchTree tree = BuildBenchTree(treeRoot, treeShape);
            const BenchTree big = BuildBenchTree(bigRoot, bigShape);
            PrintBenchTree(tree, treeShape);
            PrintBenchTree(big, bigShape);
            for (const char* mask : {"*.txt", "*.*"}) {
                const QString maskText = QString::fromLatin1(mask);
                Gaps unused;
                // Untimed first runs bring both trees into the cache.
                Search(window, stamper, tree.root, maskText, unused);
                Search(window, stamper, big.root, maskText, unused);
                Gaps treeGaps;
                Gaps bigGaps;
                for (int i = 0; i < rounds; ++i) {
                    Search(window, stamper, tree.root, maskText, treeGaps);
                    Search(window, stamper, big.root, maskText, bigGaps);
                }
                std::printf("mask %s\n", mask);
                Report("  many small directories", treeGaps, rounds);
                Report("  one directory of many files", bigGaps, rounds);
            }
        }
        BenchTreeShape hungShape = SmallBenchTree();
        if (small) {
            hungShape.files = 200;
            hungShape.directories = 20;
        }
        HungDirectory(window, stamper, hungRoot, hungShape, holdMs, rounds);
        if (!hungOnly) ActionTable(holdMs, onlyAction);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "event_gaps: %s\n", error.what());
        return 1;
    }
}
