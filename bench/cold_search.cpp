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
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_tree.h"
#include "bench_window.h"
#include "latency_mount.h"
#include "u_global.h"

extern char** environ;

namespace {

using bench::Clock;

struct ChildRun {
    double wallMs = 0;
    double cpuMs = 0;
};

// Runs `argv` with its output into `output`; throws when it fails.
ChildRun RunCommand(const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + arguments[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) throw std::runtime_error("cannot wait for " + arguments[0]);
    }
    const double wall = bench::Milliseconds(Clock::now() - start);
    // find reports unreadable directories with status 1 and goes on.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        throw std::runtime_error(arguments[0] + " failed");
    }
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {wall, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

long CountLines(const std::string& file) {
    std::ifstream in(file);
    long lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

bool HaveProgram(const char* name) {
    const std::string path = std::string("/usr/bin/") + name;
    return ::access(path.c_str(), X_OK) == 0;
}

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

struct Contender {
    std::string name;
    std::function<ChildRun()> run;
    bench::Rounds rounds;
    long found = 0;
};

class Race {
  public:
    Race(bench::WindowSearch& window, std::string dir, const std::string& mask, std::string scratch)
        : scratch_(std::move(scratch)) {
        const QString windowMask = QString::fromStdString(mask);
        contenders_.push_back({"window search",
                               [&window, dir, windowMask] {
                                   bench::Rounds search;
                                   bench::Rounds withTone;
                                   window.Run(dir, windowMask, search, withTone);
                                   return ChildRun{search.wall.front(), search.cpu.front()};
                               },
                               {},
                               0});
        Add("find -printf",
            {"find", dir, "-iname", mask, "!", "-type", "d", "-printf", "%s %p\\n"});
        if (HaveProgram("fdfind")) {
            const std::vector<std::string> fd = {"fdfind", "-HI", "-i", "-g", mask};
            Add("fdfind", Join(fd, {dir}));
            Add("fdfind -j 16", Join(fd, {"-j", "16", dir}));
            Add("fdfind -S -100t", Join(fd, {"-S", "-100t", dir}));
        } else {
            std::printf("  fdfind not installed (Debian fd-find): its rows are left out\n");
        }
    }

    // Untimed runs that count what each one finds.
    void Count() {
        for (Contender& contender : contenders_) {
            contender.run();
            contender.found = contender.name == "window search"
                                  ? static_cast<long>(Suche.DateiAnzahl)
                                  : CountLines(Output());
        }
    }

    // One run of each, in an order that turns with the round.
    void Round(int round, const std::function<void()>& beforeEach) {
        const std::size_t n = contenders_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Contender& contender = contenders_[(i + static_cast<std::size_t>(round)) % n];
            beforeEach();
            const ChildRun run = contender.run();
            contender.rounds.Add(run.wallMs, run.cpuMs);
        }
    }

    void Print() const {
        for (const Contender& contender : contenders_) {
            std::printf("  %s: %ld found\n", contender.name.c_str(), contender.found);
        }
        for (const Contender& contender : contenders_) {
            bench::PrintRounds(contender.name.c_str(), contender.rounds);
        }
        const Contender& window = contenders_.front();
        for (std::size_t i = 1; i < contenders_.size(); ++i) {
            const std::string label = "window search/" + contenders_[i].name;
            bench::PrintRatios(label.c_str(), window.rounds, contenders_[i].rounds);
        }
    }

  private:
    static std::vector<std::string> Join(std::vector<std::string> a,
                                         const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    void Add(std::string name, std::vector<std::string> command) {
        contenders_.push_back(
            {std::move(name), [this, command] { return RunCommand(command, Output()); }, {}, 0});
    }

    std::string Output() const { return scratch_ + "/output.txt"; }

    std::string scratch_;
    std::vector<Contender> contenders_;
};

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
            Race race(window, mount.Path(), "*.txt", scratch);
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
        Race race(window, coldDir, coldMask, scratch);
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
