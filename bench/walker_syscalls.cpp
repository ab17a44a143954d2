// System calls per directory and per matching file during a walk, counted
// with strace -c -f: the bare walker, and the whole search in the main
// window (which also lets events run once per directory). Each count is
// taken twice, once over the benchmark tree and once over an empty
// directory; the difference is the walk's own.
//
//   walker_syscalls [--small] [--mask MASK] [TREE_DIR]
//
// The program starts itself under strace with --child-walk or
// --child-window DIR MASK; the child prints "dirs D files F".

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_tree.h"
#include "bench_window.h"
#include "result_list_model.h"
#include "results_list/result_list_box.h"
#include "u_global.h"
#include "walker.h"

// Measures what a directory walk costs in system calls by running the program as its own child
// under strace. The parent runs each child mode over the tree and over an empty directory and
// takes the empty run's counts from the tree run's, so process start and other fixed costs drop
// out. A child reports its totals on standard output, which comes back through a pipe, while
// strace writes its table to a file that is parsed once the child has ended. The bare walk has to
// come first, because its directory and file totals are the divisors for both reports and the
// check on the window's result.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// --- In the child ------------------------------------------------------------

int WalkBare(const std::string& dir, const std::string& mask) {
    // The walker fills a real results model, so the cost of storing matches is part of the run.
    // The printed line has to keep the form that Parent reads back with sscanf.
    ResultListModel model;
    std::int64_t files = 0;
    std::uint64_t bytes = 0;
    std::int64_t dirs = 0;
    const bool stop = false;
    WalkTargets targets{model, files, bytes, stop, [&dirs] { ++dirs; }, {}, {}};
    WalkDirectoryTree({QString::fromStdString(dir), QString::fromStdString(mask), true, false},
                      targets);
    std::printf("dirs %lld files %lld\n", static_cast<long long>(dirs),
                static_cast<long long>(files));
    return 0;
}

// Runs the same search through the main window. The platform is set before QApplication is
// constructed, since Qt picks its platform plugin there. Only the file total is printed; Parent
// takes the directory total from the bare walk.
int SearchInWindow(int argc, char** argv, const std::string& dir, const std::string& mask) {
    bench::UseOffscreenPlatform();
    QApplication app(argc, argv);
    bench::ShownMainWindow window;
    Settings.AktDir = QString::fromStdString(dir);
    Settings.AktMaske = QString::fromStdString(mask);
    window.Form().SucheStarten();
    std::printf("files %lld\n", static_cast<long long>(SearchState.DateiAnzahl));
    return 0;
}

// --- In the parent -----------------------------------------------------------

using Counts = std::map<std::string, long long>;

struct Traced {
    Counts calls;
    std::string output;
};

std::string FindStrace() {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        const std::string path = std::string(dir) + "/strace";
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    throw std::runtime_error("strace is not installed (scripts/install-deps.sh installs it)");
}

// The "calls" column of strace -c, by system call.
Counts ParseSummary(const fs::path& file) {
    std::ifstream in(file);
    Counts calls;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        // Keeps only rows that start with a number, which drops the heading and the dashed rules.
        // The errors column is blank when no call failed, so a row has five or six words: in
        // "12.50 0.000100 2 50 3 openat" the count is words[3], 50, and the name is the last word,
        // with or without the 3.
        if (words.size() < 5 || words[0].find_first_not_of("0123456789.") != std::string::npos) {
            continue;
        }
        // The closing row sums the others; kept, it would count every call twice.
        if (words.back() == "total") continue;
        calls[words.back()] = std::stoll(words[3]);
    }
    return calls;
}

// Runs this program in the given child mode under strace and returns its output with the parsed
// counts. It throws if strace cannot be started or the run ends with anything but exit status 0.
Traced RunTraced(const std::string& self, const std::string& mode, const std::string& dir,
                 const std::string& mask, const fs::path& summary) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    // No shell is involved, so a mask such as *.txt reaches the child unexpanded. The argv
    // pointers below point into these strings, which must stay unchanged until the spawn.
    std::vector<std::string> args{FindStrace(), "-c", "-f", "-o", summary.string(),
                                  self,         mode, dir,  mask};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (failed != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error(std::string("cannot start strace: ") + strerror(failed));
    }
    Traced traced;
    char buffer[4096];
    // Reads to end of file before waiting: a child blocked on a full pipe would never exit. The
    // end arrives only because the parent has closed its own copy of the write end.
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        traced.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // strace passes on the exit status of the program it runs, so a failure inside the child shows
    // up here too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(mode + " under strace failed: " + traced.output);
    }
    // Parsed only after the wait, because strace writes the table when the traced program has
    // ended.
    traced.calls = ParseSummary(summary);
    return traced;
}

// What the walk over the tree costs beyond the walk over an empty directory.
Counts Difference(const Counts& tree, const Counts& empty) {
    // With 120 openat calls over the tree and 20 over the empty directory, 100 remain. Equal
    // counts are left out.
    Counts extra;
    for (const auto& [name, calls] : tree) {
        const auto base = empty.find(name);
        const long long difference = calls - (base == empty.end() ? 0 : base->second);
        if (difference != 0) extra[name] = difference;
    }
    // A call seen only in the empty run goes in as a negative number, so the total stays the true
    // difference of the two runs.
    for (const auto& [name, calls] : empty) {
        if (!tree.contains(name)) extra[name] = -calls;
    }
    return extra;
}

void Report(const char* title, const Counts& extra, long long dirs, long long files) {
    long long total = 0;
    for (const auto& [name, calls] : extra) total += calls;
    std::printf("%s: %lld system calls beyond the empty walk\n", title, total);
    for (const auto& [name, calls] : extra) {
        std::printf("  %-14s %9lld   %.3f per directory   %.3f per file\n", name.c_str(), calls,
                    static_cast<double>(calls) / dirs, static_cast<double>(calls) / files);
    }
    // For 100 directories and 1000 files the budget is 1400 calls; 700 used would give a ratio of
    // 0.500.
    const long long budget = 4 * dirs + files;
    std::printf("  budget 4 per directory + 1 per file = %lld; used %lld, ratio %.3f\n", budget,
                total, static_cast<double>(total) / budget);
}

int Parent(const std::string& self, bool small, const std::string& mask, const std::string& root) {
    const BenchTreeShape shape = small ? SmallBenchTree() : BenchTreeShape{};
    const BenchTree tree = BuildBenchTree(root, shape);
    bench::PrintMachine();
    PrintBenchTree(tree, shape);
    char dirTemplate[] = "/tmp/kelmora-syscalls-XXXXXX";
    if (::mkdtemp(dirTemplate) == nullptr) throw std::runtime_error("cannot make a directory");
    const fs::path work = dirTemplate;
    // The strace tables go beside this directory, not into it, so that it stays empty for the
    // later runs.
    const fs::path empty = work / "empty";
    fs::create_directory(empty);

    // The walk into the cache first, so that no count waits on the disk.
    RunTraced(self, "--child-walk", tree.root, mask, work / "warm");

    const Traced bareTree = RunTraced(self, "--child-walk", tree.root, mask, work / "bare-tree");
    const Traced bareEmpty =
        RunTraced(self, "--child-walk", empty.string(), mask, work / "bare-empty");
    long long dirs = 0;
    long long files = 0;
    if (std::sscanf(bareTree.output.c_str(), "dirs %lld files %lld", &dirs, &files) != 2) {
        throw std::runtime_error("the walking child said: " + bareTree.output);
    }
    // The empty walk enters one directory.
    --dirs;
    std::printf("mask %s: %lld directories and %lld matching files beyond the empty walk\n",
                mask.c_str(), dirs, files);
    Report("bare walker", Difference(bareTree.calls, bareEmpty.calls), dirs, files);

    const Traced windowTree =
        RunTraced(self, "--child-window", tree.root, mask, work / "window-tree");
    const Traced windowEmpty =
        RunTraced(self, "--child-window", empty.string(), mask, work / "window-empty");
    long long windowFiles = 0;
    // Both reports divide by the bare walk's totals, which is only fair if the window found the
    // same number of files.
    if (std::sscanf(windowTree.output.c_str(), "files %lld", &windowFiles) != 1 ||
        windowFiles != files) {
        throw std::runtime_error("the window's search found other files: " + windowTree.output);
    }
    Report("search in the window", Difference(windowTree.calls, windowEmpty.calls), dirs, files);
    fs::remove_all(work);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // The child modes are handled before the normal options are parsed; RunTraced passes
        // exactly the mode, directory and mask.
        if (argc == 4 && std::strcmp(argv[1], "--child-walk") == 0) {
            return WalkBare(argv[2], argv[3]);
        }
        if (argc == 4 && std::strcmp(argv[1], "--child-window") == 0) {
            return SearchInWindow(argc, argv, argv[2], argv[3]);
        }
        bench::Arguments args(argc, argv,
                              "usage: walker_syscalls [--small] [--mask MASK] [TREE_DIR]");
        const bool small = args.Flag("--small");
        const std::string mask = args.Text("--mask", "*.txt");
        const std::string root =
            args.Positional(small ? "/tmp/kelmora-bench-tree-small" : "/tmp/kelmora-bench-tree");
        args.CheckAllUsed();
        // The link is resolved here, in the parent: passed on as it stands, /proc/self/exe would
        // name strace's own binary once strace opened it.
        return Parent(fs::canonical("/proc/self/exe").string(), small, mask, root);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "walker_syscalls: %s\n", error.what());
        return 1;
    }
}
