// Times the directory walker (results into the results list model, sizes
// summed) against find(1) doing the same job on the same reproducible tree,
// alternating the two so that both see the same cache and machine state.
//
//   walker_vs_find [--small] [--rounds N] [TREE_DIR]
//
// The tree is built on the first run (a few seconds at full size) and reused.

#include "bench_tree.h"
#include "result_list_model.h"
#include "walker.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    bool small = false;
    int rounds = 7;
    std::string tree;
};

struct WalkerRun {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    int lines = 0;
};

double Milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

WalkerRun RunWalker(const std::string& tree, const char* mask) {
    ResultListModel model;
    WalkerRun run;
    const bool stop = false;
    WalkTargets targets{model, run.files, run.bytes, stop, {}};
    WalkDirectoryTree({QString::fromStdString(tree), QString::fromLatin1(mask), true, false},
                      targets);
    run.lines = model.rowCount();
    return run;
}

// find TREE -iname MASK ! -type d -printf '%s %p\n', its output to `outputFd`.
void RunFind(const std::string& tree, const char* mask, int outputFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    std::vector<std::string> args{"find",  tree, "-iname",  mask,     "!",
                                  "-type", "d",  "-printf", "%s %p\n"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawnp(&child, "find", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw std::runtime_error(std::string("cannot start find: ") + strerror(failed));
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("find failed");
    }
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

struct Summary {
    double median = 0;
    double min = 0;
    double max = 0;
};

Summary Summarise(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    return {median, times.front(), times.back()};
}

void CompareOnMask(const std::string& tree, const char* mask, int rounds) {
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0) throw std::runtime_error("cannot open /dev/null");

    // Untimed first runs bring the tree into the cache for both.
    const WalkerRun counted = RunWalker(tree, mask);
    const long findLines = FindLineCount(tree, mask);

    std::vector<double> walkerTimes;
    std::vector<double> findTimes;
    const auto timeWalker = [&] {
        const auto start = Clock::now();
        const WalkerRun run = RunWalker(tree, mask);
        walkerTimes.push_back(Milliseconds(Clock::now() - start));
        if (run.files != counted.files || run.bytes != counted.bytes) {
            throw std::runtime_error("the walker found different results in two rounds");
        }
    };
    const auto timeFind = [&] {
        const auto start = Clock::now();
        RunFind(tree, mask, devNull);
        findTimes.push_back(Milliseconds(Clock::now() - start));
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

    const Summary walker = Summarise(walkerTimes);
    const Summary find = Summarise(findTimes);
    std::printf("mask %s: walker %lld files (%d lines), %lld bytes; find %ld lines\n", mask,
                static_cast<long long>(counted.files), counted.lines,
                static_cast<long long>(counted.bytes), findLines);
    std::printf("  walker  median %8.1f ms   min-max %8.1f - %8.1f ms\n", walker.median, walker.min,
                walker.max);
    std::printf("  find    median %8.1f ms   min-max %8.1f - %8.1f ms\n", find.median, find.min,
                find.max);
    std::printf("  ratio walker/find (medians) %.2f\n", walker.median / find.median);
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--small") {
            options.small = true;
        } else if (arg == "--rounds" && i + 1 < argc) {
            options.rounds = std::atoi(argv[++i]);
        } else if (!arg.starts_with("-") && options.tree.empty()) {
            options.tree = arg;
        } else {
            throw std::invalid_argument("usage: walker_vs_find [--small] [--rounds N] [TREE_DIR]");
        }
    }
    if (options.rounds < 1) throw std::invalid_argument("--rounds needs a number of at least 1");
    if (options.tree.empty()) {
        options.tree = options.small ? "/tmp/kelmora-bench-tree-small" : "/tmp/kelmora-bench-tree";
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const Options options = ParseOptions(argc, argv);
        const BenchTreeShape shape = options.small ? SmallBenchTree() : BenchTreeShape{};
        const BenchTree tree = BuildBenchTree(options.tree, shape);
        std::printf("tree %s: %d files, %d directories, %d directory links", tree.root.c_str(),
                    shape.files, shape.directories, shape.directoryLinks);
        if (tree.reused) {
            std::printf(" (reused)\n");
        } else {
            std::printf(" (built in %.1f s)\n", tree.buildSeconds);
        }
        std::printf("%d rounds, alternating; hot cache\n", options.rounds);
        for (const char* mask : {"*.txt", "*.*"}) CompareOnMask(tree.root, mask, options.rounds);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "walker_vs_find: %s\n", error.what());
        return 1;
    }
}
