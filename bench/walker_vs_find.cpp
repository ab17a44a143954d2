// Times the directory walker (results into the results list model, sizes
// summed) against find(1) doing the same job on the same reproducible tree,
// alternating the two so that both see the same cache and machine state.
//
//   walker_vs_find [--small] [--rounds N] [TREE_DIR]
//
// The tree is built on the first run (a few seconds at full size) and reused.
// For "*.*" the walker lists every file (the mask also matches names without
// a dot) while find's -iname lists only names with one, so the walker does a
// little more work there.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_tree.h"
#include "result_list_model.h"
#include "walker.h"

extern char** environ;

namespace {

using bench::Clock;

struct WalkerRun {
    std::int64_t files = 0;
    std::uint64_t bytes = 0;
    int lines = 0;
};

WalkerRun RunWalker(const std::string& tree, const char* mask) {
    ResultListModel model;
    WalkerRun run;
    const bool stop = false;
    WalkTargets targets{model, run.files, run.bytes, stop, {}, {}, {}};
    WalkDirectoryTree({QString::fromStdString(tree), QString::fromLatin1(mask), true, false},
                      targets);
    run.lines = model.rowCount();
    return run;
}

double CpuMilliseconds(const rusage& usage) {
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// find TREE -iname MASK ! -type d -printf '%s %p\n', its output to `outputFd`.
// Gives find's processor time in ms.
double RunFind(const std::string& tree, const char* mask, int outputFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    std::vector<std::string> args{"find",  tree, "-iname",  mask,     "!",
                                  "-type", "d",  "-printf", "%s %p\n"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, "find", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        throw std::runtime_error(std::string("cannot start find: ") + strerror(failed));
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        throw std::runtime_error("find failed");
    }
    return CpuMilliseconds(usage);
}

// How many lines find prints, to show both tools did the same work.
long FindLineCount(const std::string& tree, const char* mask) {
    char name[] = "/tmp/kelmora-find-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) throw std::runtime_error("cannot create a temporary file");
    ::unlink(name);
    RunFind(tree, mask, fd);
    long lines = 0;
    char buffer[65536];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        lines += std::count(buffer, buffer + got, '\n');
    }
    ::close(fd);
    return lines;
}

void CompareOnMask(const std::string& tree, const char* mask, int rounds) {
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0) throw std::runtime_error("cannot open /dev/null");

    // Untimed first runs bring the tree into the cache for both.
    const WalkerRun counted = RunWalker(tree, mask);
    const long findLines = FindLineCount(tree, mask);

    bench::Rounds walker;
    bench::Rounds find;
    const auto timeWalker = [&] {
        const double cpuStart = bench::ProcessCpuMilliseconds();
        const auto start = Clock::now();
        const WalkerRun run = RunWalker(tree, mask);
        walker.Add(bench::Milliseconds(Clock::now() - start),
                   bench::ProcessCpuMilliseconds() - cpuStart);
        if (run.files != counted.files || run.bytes != counted.bytes) {
            throw std::runtime_error("the walker found different results in two rounds");
        }
    };
    const auto timeFind = [&] {
        const auto start = Clock::now();
        const double cpu = RunFind(tree, mask, devNull);
        find.Add(bench::Milliseconds(Clock::now() - start), cpu);
    };
    for (int round = 0; round < rounds; ++round) {
        // Alternate who goes first, so neither always follows the other.
        if (round % 2 == 0) {
            timeWalker();
            timeFind();
        } else {
            timeFind();
            timeWalker();
        }
    }
    ::close(devNull);

    std::printf("mask %s: walker %lld files (%d lines), %lld bytes; find %ld lines\n", mask,
                static_cast<long long>(counted.files), counted.lines,
                static_cast<long long>(counted.bytes), findLines);
    bench::PrintRounds("walker", walker);
    bench::PrintRounds("find", find);
    bench::PrintRatios("walker/find", walker, find);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        bench::Arguments args(argc, argv,
                              "usage: walker_vs_find [--small] [--rounds N] [TREE_DIR]");
        const bool small = args.Flag("--small");
        const int rounds = args.Number("--rounds", 7);
        const std::string root =
            args.Positional(small ? "/tmp/kelmora-bench-tree-small" : "/tmp/kelmora-bench-tree");
        args.CheckAllUsed();

        const BenchTreeShape shape = small ? SmallBenchTree() : BenchTreeShape{};
        const BenchTree tree = BuildBenchTree(root, shape);
        bench::PrintMachine();
        PrintBenchTree(tree, shape);
        std::printf("%d rounds, alternating; hot cache\n", rounds);
        for (const char* mask : {"*.txt", "*.*"}) CompareOnMask(tree.root, mask, rounds);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "walker_vs_find: %s\n", error.what());
        return 1;
    }
}
