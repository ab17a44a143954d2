// Times the whole search as the main window runs it (TF_Menu::SucheStarten on
// the offscreen platform: elapsed time shown and events let run once per
// directory, the list in update mode, the settings written, the status line)
// against the bare walker on the same tree, alternating the two.
//
//   search_vs_walker [--small] [--rounds N] [--mask MASK] [TREE_DIR]
//
// The search ends with the signal tone, a fixed wait of 250 ms. The search
// is timed up to the separator line it appends right before the status line
// and the tone (seen as the list model's last row insertion), and, apart,
// with the tone included. Apart from the process's processor time (the
// helper threads' included), that of the thread running the walk is printed:
// the window's own work per directory shows there.

#include <QApplication>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_tree.h"
#include "bench_window.h"
#include "result_list_model.h"
#include "walker.h"

namespace {

using bench::Clock;

struct Counts {
    std::int64_t files = 0;
    std::uint64_t bytes = 0;
};

Counts RunBareWalker(const std::string& tree, const QString& mask) {
    ResultListModel model;
    Counts counts;
    const bool stop = false;
    WalkTargets targets{model, counts.files, counts.bytes, stop, {}, {}, {}};
    WalkDirectoryTree({QString::fromStdString(tree), mask, true, false}, targets);
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        bench::Arguments args(argc, argv,
                              "usage: search_vs_walker [--small] [--rounds N] [--mask MASK] "
                              "[TREE_DIR]");
        const bool small = args.Flag("--small");
        const int rounds = args.Number("--rounds", 7);
        const QString mask = QString::fromStdString(args.Text("--mask", "*.txt"));
        const std::string root =
            args.Positional(small ? "/tmp/kelmora-bench-tree-small" : "/tmp/kelmora-bench-tree");
        args.CheckAllUsed();

        bench::UseOffscreenPlatform();
        QApplication app(argc, argv);
        const BenchTreeShape shape = small ? SmallBenchTree() : BenchTreeShape{};
        const BenchTree tree = BuildBenchTree(root, shape);
        bench::PrintMachine();
        PrintBenchTree(tree, shape);

        bench::ShownMainWindow window;
        bench::WindowSearch search(window);
        // Untimed first runs bring the tree into the cache for both.
        const Counts counted = RunBareWalker(tree.root, mask);
        bench::Rounds unused;
        search.Run(tree.root, mask, unused, unused);
        if (SearchState.DateiAnzahl != counted.files ||
            SearchState.GesamtGroesse != counted.bytes) {
            throw std::runtime_error("the window's search and the walker found different files");
        }

        bench::Rounds windowRounds;
        bench::Rounds toneRounds;
        bench::Rounds walkerRounds;
        std::vector<double> windowThread;
        std::vector<double> walkerThread;
        const auto timeWalker = [&] {
            const double threadCpuStart = bench::ThreadCpuMilliseconds();
            const double cpuStart = bench::ProcessCpuMilliseconds();
            const auto start = Clock::now();
            RunBareWalker(tree.root, mask);
            walkerRounds.Add(bench::Milliseconds(Clock::now() - start),
                             bench::ProcessCpuMilliseconds() - cpuStart);
            walkerThread.push_back(bench::ThreadCpuMilliseconds() - threadCpuStart);
        };
        const auto timeWindow = [&] {
            search.Run(tree.root, mask, windowRounds, toneRounds);
            windowThread.push_back(search.LastThreadCpu());
        };
        for (int round = 0; round < rounds; ++round) {
            if (round % 2 == 0) {
                timeWalker();
                timeWindow();
            } else {
                timeWindow();
                timeWalker();
            }
        }

        std::printf("%d rounds, alternating; hot cache; mask %s: %lld files, %lld bytes\n", rounds,
                    qPrintable(mask), static_cast<long long>(counted.files),
                    static_cast<long long>(counted.bytes));
        bench::PrintRounds("window search", windowRounds);
        bench::PrintRounds("bare walker", walkerRounds);
        bench::PrintRatios("window search/bare walker", windowRounds, walkerRounds);
        bench::PrintRounds("window search + tone", toneRounds);
        const bench::Summary windowOwn = bench::Summarise(windowThread);
        const bench::Summary walkerOwn = bench::Summarise(walkerThread);
        bench::PrintSummary("window search thread cpu", windowOwn);
        bench::PrintSummary("bare walker thread cpu", walkerOwn);
        std::printf("  thread cpu, window search - bare walker (medians): %.1f ms\n",
                    windowOwn.median - walkerOwn.median);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "search_vs_walker: %s\n", error.what());
        return 1;
    }
}
