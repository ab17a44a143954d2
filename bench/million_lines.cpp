// One million result lines of about 73 bytes in the main window's results
// list: the resident memory they add, against their UTF-8 bytes plus 32 bytes
// per line, and the time from the end of update mode until the list has been
// painted with them.
//
//   million_lines [--lines N] [--rounds N]
//
// The lines go in as a walk adds them: through the list's line interface in
// update mode. Each round starts from a cleared list.

#include <QApplication>
#include <cstdio>
#include <exception>
#include <string>

#include "bench_lines.h"
#include "bench_support.h"
#include "bench_window.h"
#include "result_lines.h"
#include "results_list/result_list_box.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using bench::Clock;

// Freed blocks that the allocator keeps would otherwise count as the next
// round's starting point.
void GiveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

struct Round {
    double appendMs = 0;
    double visibleMs = 0;
    std::int64_t heldBackGrowth = 0;  // lines appended, not yet rows
    std::int64_t shownGrowth = 0;     // rows shown and painted
    std::uint64_t pathBytes = 0;
};

Round RunRound(bench::ShownMainWindow& window, int lineCount) {
    TF_Menu& form = window.Form();
    form.Btn_ListeDelClick();
    window.WaitForListPaint();
    GiveBackFreedMemory();

    Round round;
    bench::ResultLineMaker maker;
    ResultLines& lines = form.LB_Ergebnisse->Lines();
    const std::int64_t before = bench::ResidentBytes();
    const auto appendStart = Clock::now();
    lines.BeginUpdate();
    for (int i = 0; i < lineCount; ++i) lines.Append(maker.Next());
    round.appendMs = bench::Milliseconds(Clock::now() - appendStart);
    round.heldBackGrowth = bench::ResidentBytes() - before;

    const auto start = Clock::now();
    lines.EndUpdate();
    window.WaitForListPaint();
    round.visibleMs = bench::Milliseconds(Clock::now() - start);
    round.shownGrowth = bench::ResidentBytes() - before;
    round.pathBytes = maker.BytesMade();
    if (form.LB_Ergebnisse->model()->rowCount() != lineCount) {
        throw std::runtime_error("the list does not show every line");
    }
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        bench::Arguments args(argc, argv, "usage: million_lines [--lines N] [--rounds N]");
        const int lineCount = args.Number("--lines", 1000000);
        const int rounds = args.Number("--rounds", 5);
        args.CheckAllUsed();

        bench::UseOffscreenPlatform();
        QApplication app(argc, argv);
        bench::PrintMachine();
        bench::ShownMainWindow window;
        // An untimed first round lets every one-time cost (fonts, caches) fall due.
        RunRound(window, lineCount);

        std::vector<double> append;
        std::vector<double> visible;
        std::vector<double> heldBackPerLine;
        std::vector<double> shownPerLine;
        std::uint64_t pathBytes = 0;
        for (int i = 0; i < rounds; ++i) {
            const Round round = RunRound(window, lineCount);
            pathBytes = round.pathBytes;
            append.push_back(round.appendMs);
            visible.push_back(round.visibleMs);
            const auto overPaths = [&](std::int64_t growth) {
                return (static_cast<double>(growth) - static_cast<double>(round.pathBytes)) /
                       lineCount;
            };
            heldBackPerLine.push_back(overPaths(round.heldBackGrowth));
            shownPerLine.push_back(overPaths(round.shownGrowth));
        }

        const double meanLength = static_cast<double>(pathBytes) / lineCount;
        const double limit = static_cast<double>(pathBytes) + 32.0 * lineCount;
        const double shownMedian = bench::Summarise(shownPerLine).median;
        std::printf("%d lines of %.1f bytes on average (%.1f MB of UTF-8), %d rounds\n", lineCount,
                    meanLength, pathBytes / 1e6, rounds);
        bench::PrintSummary("append in update mode", bench::Summarise(append));
        bench::PrintSummary("rows visible (end+paint)", bench::Summarise(visible));
        bench::PrintSummary("memory held back, B/line", bench::Summarise(heldBackPerLine), "B ");
        bench::PrintSummary("memory shown, B/line", bench::Summarise(shownPerLine), "B ");
        std::printf("  (B/line: resident growth minus the lines' UTF-8 bytes, per line)\n");
        std::printf("  ratio growth/(UTF-8 bytes + 32 B/line) (medians): %.2f\n",
                    (static_cast<double>(pathBytes) + shownMedian * lineCount) / limit);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "million_lines: %s\n", error.what());
        return 1;
    }
}
