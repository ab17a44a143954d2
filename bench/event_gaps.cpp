// How long the window goes without handling events during a search: the gaps
// between two event-processing rounds while TF_Menu::SucheStarten walks a
// tree of many small directories (99th percentile and maximum), and while it
// lists one directory of 100 000 files, where events run only before and
// after the listing.
//
//   event_gaps [--small] [--rounds N] [TREE_DIR [BIG_DIR]]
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

#include <QApplication>
#include <QEvent>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_tree.h"
#include "bench_window.h"
#include "result_list_box.h"
#include "result_list_model.h"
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

void Search(bench::ShownMainWindow& window, RoundStamper& stamper, const std::string& dir,
            const QString& mask, Gaps& gaps) {
    TF_Menu& form = window.Form();
    form.Btn_ListeDelClick();
    // The cleared list is painted before the click on Start, as for a user.
    window.WaitForListPaint();
    AktDir = QString::fromStdString(dir);
    AktMaske = mask;
    // The separator line, appended right after the walk, is the last row
    // insertion of the search.
    std::size_t walkRounds = 0;
    Clock::time_point walkEnd;
    const QMetaObject::Connection watch =
        QObject::connect(&form.LB_Ergebnisse->Model(), &QAbstractItemModel::rowsInserted, &form,
                         [&](const QModelIndex&, int first, int) {
                             if (form.LB_Ergebnisse->Model().rowCount() == first + 1 &&
                                 form.LB_Ergebnisse->Line(first) == QStringLiteral(" ")) {
                                 walkEnd = Clock::now();
                                 stamper.walkEnded = true;
                                 walkRounds = stamper.stamps.size();
                             }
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
    gaps.files = DateiAnzahl;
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

}  // namespace

int main(int argc, char** argv) {
    try {
        bench::Arguments args(argc, argv,
                              "usage: event_gaps [--small] [--rounds N] [TREE_DIR [BIG_DIR]]");
        const bool small = args.Flag("--small");
        const int rounds = args.Number("--rounds", 3);
        const std::string treeRoot =
            args.Positional(small ? "/tmp/kelmora-bench-tree-small" : "/tmp/kelmora-bench-tree");
        const std::string bigRoot = args.Positional(small ? "/tmp/kelmora-bench-bigdir-small"
                                                          : "/tmp/kelmora-bench-bigdir");
        args.CheckAllUsed();

        bench::UseOffscreenPlatform();
        QApplication app(argc, argv);
        const BenchTreeShape treeShape = small ? SmallBenchTree() : BenchTreeShape{};
        BenchTreeShape bigShape;
        bigShape.files = small ? 1000 : 100000;
        bigShape.directories = 1;
        bigShape.directoryLinks = 0;
        const BenchTree tree = BuildBenchTree(treeRoot, treeShape);
        const BenchTree big = BuildBenchTree(bigRoot, bigShape);
        bench::PrintMachine();
        PrintBenchTree(tree, treeShape);
        PrintBenchTree(big, bigShape);

        bench::ShownMainWindow window;
        RoundStamper stamper;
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
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "event_gaps: %s\n", error.what());
        return 1;
    }
}
