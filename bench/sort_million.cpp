// Sorting one million result lines of about 73 bytes in the main window
// (Sortieren: the list's sorted mode, QCollator sort keys computed once per
// line, on all processors) against a bare benchmark that builds the same keys
// on one thread and std::sorts them, alternating the two; and the memory the
// sort leaves behind.
//
//   sort_million [--lines N] [--rounds N]
//
// The collation is the system locale's (LC_ALL / LANG), ignoring case, the C
// locale replaced by English as the list does.

#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_lines.h"
#include "bench_support.h"
#include "bench_window.h"
#include "result_lines.h"
#include "results_list/result_list_box.h"

namespace {

using bench::Clock;

// Bytes the allocator has handed out and not got back.
std::int64_t BytesInUse() {
    // Large blocks that malloc maps on their own are counted in hblkhd and not in uordblks, so
    // both are added; otherwise a big buffer would not show up in the total.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

// Starts a new peak of resident memory (VmHWM).
void ResetPeakResident() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    // The kernel takes a 5 written here as a request to set VmHWM back to the current resident
    // size. The text is buffered and reaches the file when the stream closes at the end of this
    // function, so the reset has happened once the call returns.
    clearRefs << "5";
}

std::int64_t PeakResident() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The line holds the label, blanks, a number and "kB". Cutting six characters removes the
        // label, and stoll skips the blanks and stops at the unit: 2048 kB becomes 2097152 bytes.
        if (line.starts_with("VmHWM:")) return std::stoll(line.substr(6)) * 1024;
    }
    // Reached when the status file cannot be read or has no such line.
    return 0;
}

// Sorting leaves the list in order, so each window round needs a fresh fill to have unsorted lines
// to work on.
void FillList(bench::ShownMainWindow& window, int lineCount) {
    TF_Menu& form = window.Form();
    form.Btn_ListeDelClick();
    bench::ResultLineMaker maker;
    ResultLines& lines = form.LB_Ergebnisse->Lines();
    lines.BeginUpdate();
    for (int i = 0; i < lineCount; ++i) lines.Append(maker.Next());
    lines.EndUpdate();
    // Painting the new rows is finished here, so that it does not run into the caller's timing of
    // the sort.
    window.WaitForListPaint();
    // Memory freed during the fill goes back to the system; kept, it would raise the resident size
    // that the peak is measured from.
    malloc_trim(0);
}

struct WindowRound {
    double sortMs = 0;
    double paintedMs = 0;
    // Sums all threads of the process and ends with the sort, before painting, so it can exceed
    // sortMs.
    double cpuMs = 0;
    std::int64_t leftInUse = 0;  // allocated after the sort minus before
    std::int64_t peakOverStart = 0;
};

WindowRound SortInWindow(bench::ShownMainWindow& window, int lineCount) {
    FillList(window, lineCount);
    TF_Menu& form = window.Form();
    WindowRound round;
    // Both memory baselines are read after the fill and the peak is reset before the clock starts,
    // so neither the fill nor the reading of /proc counts towards the sort.
    const std::int64_t inUse = BytesInUse();
    const std::int64_t resident = bench::ResidentBytes();
    ResetPeakResident();
    const double cpuStart = bench::ProcessCpuMilliseconds();
    const auto start = Clock::now();
    form.Men_SortClick();
    round.sortMs = bench::Milliseconds(Clock::now() - start);
    round.cpuMs = bench::ProcessCpuMilliseconds() - cpuStart;
    window.WaitForListPaint();
    // Measured from the same start as sortMs, so it contains the sort as well as the painting. The
    // two memory readings below also come after the paint.
    round.paintedMs = bench::Milliseconds(Clock::now() - start);
    round.leftInUse = BytesInUse() - inUse;
    round.peakOverStart = PeakResident() - resident;
    if (!form.LB_Ergebnisse->Sorted()) throw std::runtime_error("the list did not sort");
    return round;
}

// The heading printed by main and the keys in SortBare both take their locale from here, so the
// name shown is the one the bare sort uses.
QLocale CollationLocale() {
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates)
                                           : system;
}

// The same lines in one buffer, made before the clock starts.
struct PlainLines {
    std::string bytes;
    // Each entry is the offset just past its line, with no separators in the buffer: lines of 70
    // and 75 bytes give 70 and 145, and the second line spans 70 to 145.
    std::vector<std::size_t> ends;
};

PlainLines MakePlainLines(int lineCount) {
    PlainLines lines;
    bench::ResultLineMaker maker;
    for (int i = 0; i < lineCount; ++i) {
        lines.bytes += maker.Next();
        lines.ends.push_back(lines.bytes.size());
    }
    return lines;
}

struct BareRound {
    double ms = 0;
    double cpuMs = 0;
    std::int64_t leftInUse = 0;
};

BareRound SortBare(int lineCount) {
    // Built before the first memory reading and alive until the return, so the buffer is in both
    // readings and cancels out of leftInUse.
    const PlainLines lines = MakePlainLines(lineCount);
    BareRound round;
    const std::int64_t inUse = BytesInUse();
    const double cpuStart = bench::ProcessCpuMilliseconds();
    const auto start = Clock::now();
    {
        // The enclosing block destroys the keys and the collator before the clock is read. Freeing
        // them is therefore part of the time, and leftInUse shows only what remains afterwards.
        QCollator collator(CollationLocale());
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        struct Keyed {
            QCollatorSortKey key;
            std::uint32_t index;
        };
        std::vector<Keyed> keyed;
        // Reserving up front avoids moving the keys as the vector grows.
        keyed.reserve(lines.ends.size());
        std::size_t begin = 0;
        for (std::size_t i = 0; i < lines.ends.size(); ++i) {
            const QString text = QString::fromUtf8(lines.bytes.data() + begin,
                                                   static_cast<qsizetype>(lines.ends[i] - begin));
            keyed.push_back({collator.sortKey(text), static_cast<std::uint32_t>(i)});
            begin = lines.ends[i];
        }
        std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            const int c = a.key.compare(b.key);
            return c != 0 ? c < 0 : a.index < b.index;
        });
    }
    round.ms = bench::Milliseconds(Clock::now() - start);
    round.cpuMs = bench::ProcessCpuMilliseconds() - cpuStart;
    round.leftInUse = BytesInUse() - inUse;
    // The freed keys sit in the allocator's free lists; left there, the next
    // round's first large allocation would pay for sorting them out.
    malloc_trim(0);
    return round;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        bench::Arguments args(argc, argv, "usage: sort_million [--lines N] [--rounds N]");
        const int lineCount = args.Number("--lines", 1000000);
        const int rounds = args.Number("--rounds", 5);
        args.CheckAllUsed();

        bench::UseOffscreenPlatform();
        QApplication app(argc, argv);
        bench::PrintMachine();
        // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1.
        std::printf(
            "collation %s, ignoring case; %d lines, %d rounds, alternating; window keys on "
            "%u threads, bare keys on 1\n",
            qPrintable(CollationLocale().name()), lineCount, rounds,
            std::max(std::thread::hardware_concurrency(), 1u));
        bench::ShownMainWindow window;

        bench::Rounds sorted;
        bench::Rounds sortedPainted;
        bench::Rounds bare;
        std::vector<double> leftInUse;
        std::vector<double> peak;
        std::vector<double> bareLeftInUse;
        const auto windowRound = [&] {
            const WindowRound round = SortInWindow(window, lineCount);
            sorted.Add(round.sortMs, round.cpuMs);
            // Carries the sort's processor time without the painting; only the wall times of this
            // series are printed.
            sortedPainted.Add(round.paintedMs, round.cpuMs);
            leftInUse.push_back(static_cast<double>(round.leftInUse) / 1e6);
            peak.push_back(static_cast<double>(round.peakOverStart) / 1e6);
        };
        const auto bareRound = [&] {
            const BareRound round = SortBare(lineCount);
            bare.Add(round.ms, round.cpuMs);
            bareLeftInUse.push_back(static_cast<double>(round.leftInUse) / 1e6);
        };
        for (int i = 0; i < rounds; ++i) {
            // Even rounds start with the window and odd ones with the bare sort, so that neither
            // always runs in the state the other leaves behind. Either way both series gain one
            // entry per round.
            if (i % 2 == 0) {
                windowRound();
                bareRound();
            } else {
                bareRound();
                windowRound();
            }
        }

        bench::PrintRounds("window sort", sorted);
        bench::PrintSummary("window sort + paint wall", bench::Summarise(sortedPainted.wall));
        bench::PrintRounds("bare keys + std::sort", bare);
        bench::PrintRatios("window sort/bare", sorted, bare);
        bench::PrintSummary("window: memory left, MB", bench::Summarise(leftInUse), "MB");
        bench::PrintSummary("window: peak over start, MB", bench::Summarise(peak), "MB");
        bench::PrintSummary("bare: memory left, MB", bench::Summarise(bareLeftInUse), "MB");
        std::printf("  (memory left: bytes allocated after the sort minus before)\n");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sort_million: %s\n", error.what());
        return 1;
    }
}
