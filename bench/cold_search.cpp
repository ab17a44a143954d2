// Searches that wait on the file system: the window's whole search
// (TF_Menu::SucheStarten, timed as in search_vs_walker) against
// `find -printf` and `fdfind` with its default threads, with `-j 16` and with
// a size filter (`-S -100t`, which makes it look up every size as the
// others do), alternating all five in each round.
//
//   cold_search [--small] [--rounds N] [--delay-ms N] [--cold-dir DIR]
//               [--cold-mask MASK] [--no-drop] [TREE_DIR]
//
// Two settings:
// 1. A tree of 2 000 directories and 20 000 files (mask `*.txt`) seen through
//    the latency file system (tests/support/latency_fs): every lookup,
//    getattr, opendir and readdir waits N ms (default 2), nothing is cached
//    by the kernel, so each run waits as on a slow disk or a network mount.
//    Skipped, with the reason, where FUSE cannot be mounted.
// 2. A real directory (default /usr, mask `*.h`) with the page cache dropped
//    before every run (`echo 3 > /proc/sys/vm/drop_caches`); where that is
//    not allowed, or with --no-drop, the runs are warm and the output says so.
//
// Wall time is what counts here (the runs wait, they hardly compute); the
// processor time of the external commands is their own (wait4).

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "bench_race.h"
#include "bench_tree.h"
#include "bench_window.h"
#include "latency_mount.h"

namespace {

// Empty when the page cache was dropped, otherwise why not.
std::string DropPageCache() {
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return std::string("cannot open /proc/sys/vm/drop_caches: ") + std::strerror(errno);
    const bool written = ::write(fd, "3\n", 2) == 2;
    const int error = errno;
    ::close(fd);
    return written ? std::string() : std::string("drop_caches refused: ") + std::strerror(error);
}

// The window against find and fdfind with its default threads, with -j 16 and
// with a size filter that makes it look up every size as the others do.
void AddFinders(bench::Race& race, const std::string& dir, const std::string& mask) {
    race.AddCommand("find -printf",
                    {"find", dir, "-iname", mask, "!", "-type", "d", "-printf", "%s %p\\n"});
    if (!bench::HaveProgram("fdfind")) {
        std::printf("  fdfind not installed (Debian fd-find): its rows are left out\n");
        return;
    }
    race.AddCommand("fdfind", {"fdfind", "-HI", "-i", "-g", mask, dir});
    race.AddCommand("fdfind -j 16", {"fdfind", "-HI", "-i", "-g", mask, "-j", "16", dir});
    race.AddCommand("fdfind -S -100t", {"fdfind", "-HI", "-i", "-g", mask, "-S", "-100t", dir});
}

}  // namespace

int main(int argc, char** argv) {
    try {
        bench::Arguments args(argc, argv,
                              "usage: cold_search [--small] [--rounds N] [--delay-ms N] "
                              "[--cold-dir DIR] [--cold-mask MASK] [--no-drop] [TREE_DIR]");
        const bool small = args.Flag("--small");
        const int rounds = args.Number("--rounds", 3);
        const int delayMs = args.Number("--delay-ms", 2);
        const std::string coldDir = args.Text("--cold-dir", "/usr");
        const std::string coldMask = args.Text("--cold-mask", "*.h");
        const bool noDrop = args.Flag("--no-drop");
        const std::string root =
            args.Positional(small ? "/tmp/kelmora-cold-tree-small" : "/tmp/kelmora-cold-tree");
        args.CheckAllUsed();

        // A full run takes many minutes: each line shows as soon as it is known.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        bench::UseOffscreenPlatform();
        QApplication app(argc, argv);
        BenchTreeShape shape;
        shape.files = small ? 200 : 20000;
        shape.directories = small ? 20 : 2000;
        shape.directoryLinks = small ? 1 : 8;
        const BenchTree tree = BuildBenchTree(root + "/tree", shape);
        bench::PrintMachine();
        PrintBenchTree(tree, shape);
        const std::string scratch = root + "/scratch";
        std::filesystem::create_directories(scratch);

        bench::ShownMainWindow shown;
        bench::WindowSearch window(shown);

        std::printf(
            "1. latency file system, %d ms per lookup, getattr, opendir and readdir; "
            "mask *.txt; %d rounds\n",
            delayMs, rounds);
        try {
            const test_support::LatencyMount mount(tree.root, {delayMs, {}});
            bench::Race race(window, mount.Path(), "*.txt", scratch);
            AddFinders(race, mount.Path(), "*.txt");
            race.Count();
            for (int round = 0; round < rounds; ++round) race.Round(round, [] {});
            race.Print();
        } catch (const test_support::LatencyFsUnavailable& error) {
            std::printf("  skipped: %s\n", error.what());
        }

        const std::string firstDrop = noDrop ? "--no-drop given" : DropPageCache();
        std::string notDropped = firstDrop;
        std::printf("2. %s, mask %s, %s; %d rounds\n", coldDir.c_str(), coldMask.c_str(),
                    notDropped.empty()
                        ? "page cache dropped before every run"
                        : ("WARM, page cache not dropped (" + notDropped + ")").c_str(),
                    rounds);
        bench::Race race(window, coldDir, coldMask, scratch);
        AddFinders(race, coldDir, coldMask);
        race.Count();
        for (int round = 0; round < rounds; ++round) {
            race.Round(round, [&] {
                if (notDropped.empty()) notDropped = DropPageCache();
            });
        }
        if (firstDrop.empty() && !notDropped.empty()) {
            std::printf("  page cache not dropped in later runs: %s\n", notDropped.c_str());
        }
        race.Print();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cold_search: %s\n", error.what());
        return 1;
    }
}
