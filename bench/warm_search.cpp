// The whole process as a user's machine sees it, on a warm page cache: the
// window's search (TF_Menu::SucheStarten, timed as in search_vs_walker; the
// processor time of every thread of the process, read-ahead helpers
// included) against `find -printf` and `fdfind` reading every size as the
// window does (`-S -100t`), alternating, for the masks `*.h` and `*.*`.
//
//   warm_search [--rounds N] [--mask MASK] [--threads N] [DIR]
//
// DIR is /usr by default; every contender runs once untimed first, so the
// tree is in the page cache before the first timed round. --threads sets the
// read-ahead's helper threads (ReadAheadLimits::threads), to compare settings.

#include <QApplication>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_race.h"
#include "bench_window.h"
#include "walker.h"

int main(int argc, char** argv) {
    try {
        bench::Arguments args(argc, argv,
                              "usage: warm_search [--rounds N] [--mask MASK] [--threads N] [DIR]");
        const int rounds = args.Number("--rounds", 7);
        const std::string onlyMask = args.Text("--mask", "");
        ReadAhead readAhead;
        readAhead.threads = args.Number("--threads", readAhead.threads);
        const std::string dir = args.Positional("/usr");
        args.CheckAllUsed();
        const std::vector<std::string> masks = onlyMask.empty()
                                                   ? std::vector<std::string>{"*.h", "*.*"}
                                                   : std::vector<std::string>{onlyMask};

        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        bench::UseOffscreenPlatform();
        QApplication app(argc, argv);
        bench::PrintMachine();
        const std::filesystem::path scratch =
            std::filesystem::temp_directory_path() / "kelmora-warm-search";
        std::filesystem::create_directories(scratch);

        bench::ShownMainWindow shown;
        std::printf("read-ahead: %d helper threads\n", readAhead.threads);
        shown.Form().SetReadAhead(readAhead);
        bench::WindowSearch window(shown);
        for (const std::string& mask : masks) {
            std::printf("%s, mask %s, warm; %d rounds\n", dir.c_str(), mask.c_str(), rounds);
            bench::Race race(window, dir, mask, scratch.string());
            race.AddCommand("find -printf", {"find", dir, "-iname", mask, "!", "-type", "d",
                                             "-printf", "%s %p\\n"});
            if (bench::HaveProgram("fdfind")) {
                race.AddCommand("fdfind -S -100t", {"fdfind", "-HI", "-i", "-g", "-t", "f", "-t",
                                                    "l", "-S", "-100t", mask, dir});
            } else {
                std::printf("  fdfind not installed (Debian fd-find): its row is left out\n");
            }
            race.Count();
            for (int round = 0; round < rounds; ++round) race.Round(round, [] {});
            race.Print();
        }
        std::filesystem::remove_all(scratch);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "warm_search: %s\n", error.what());
        return 1;
    }
}
