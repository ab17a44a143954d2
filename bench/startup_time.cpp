// Start-up of the real program: from the process start (the benchmark's
// posix_spawn) to the first paint of the splash window, median over many runs,
// beside a minimal Qt Widgets program (one empty window) as the reference;
// and how often the settings file is opened for reading (strace, when it is
// installed).
//
//   startup_time [--runs N]
//
// The program runs unchanged on the offscreen platform with the sample
// kelmora.ini in a fresh working directory. The generic plugin kelmorasplashprobe
// (splash_probe/), loaded through Qt's plugin path, reports the first paint
// and ends the process.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

long long MonotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// This process's environment with the platform and the probe set.
std::vector<std::string> ProbeEnvironment() {
    const std::vector<std::string> ours = {
        "QT_QPA_PLATFORM=offscreen",
        "QT_PLUGIN_PATH=" KELMORA_PROBE_PLUGIN_PATH,
        "QT_QPA_GENERIC_PLUGINS=kelmorasplashprobe",
    };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& mine : ours) replaced = replaced || mine.starts_with(name);
        if (!replaced) environment.push_back(text);
    }
    environment.insert(environment.end(), ours.begin(), ours.end());
    return environment;
}

struct Child {
    std::vector<std::string> args;
    std::string workingDirectory;
};

// Runs the child to its end; gives its standard output.
std::string Run(const Child& child, long long* spawnedAt) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // Qt's notes about the offscreen platform would drown the figures.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, child.workingDirectory.c_str());
    std::vector<std::string> args = child.args;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = ProbeEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    if (spawnedAt != nullptr) *spawnedAt = MonotonicNanoseconds();
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (failed != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot start " + child.args[0] + ": " + strerror(failed));
    }
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(child.args[0] + " failed: " + output);
    }
    return output;
}

// Process start to first paint, in ms.
double TimeToFirstPaint(const Child& child) {
    long long spawnedAt = 0;
    const std::string output = Run(child, &spawnedAt);
    long long paintedAt = 0;
    if (std::sscanf(output.c_str(), "painted %lld", &paintedAt) != 1) {
        throw std::runtime_error(child.args[0] + " showed no window: " + output);
    }
    return static_cast<double>(paintedAt - spawnedAt) / 1e6;
}

std::string FindStrace() {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
        const std::string path = std::string(dir) + "/strace";
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// Opens of kelmora.ini in one start, read-only and for writing.
void CountSettingsOpens(const Child& program, const fs::path& dir) {
    const std::string strace = FindStrace();
    if (strace.empty()) {
        std::printf("settings file opens: strace not installed, not counted\n");
        return;
    }
    const fs::path log = dir / "strace.log";
    Child traced = program;
    traced.args.insert(traced.args.begin(),
                       {strace, "-f", "-qq", "-e", "trace=open,openat", "-o", log.string()});
    Run(traced, nullptr);
    std::ifstream in(log);
    const std::regex settings(R"(open(at)?\(.*"([^"]*/)?kelmora\.ini", O_RDONLY)");
    const std::regex replacement(R"(open(at)?\(.*"([^"]*/)?kelmora\.ini\.[^"]*", O_)");
    int reads = 0;
    int rewrites = 0;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_search(line, settings)) ++reads;
        if (std::regex_search(line, replacement)) ++rewrites;
    }
    std::printf(
        "settings file in one start (strace): opened for reading %d time(s), "
        "rewritten through a new file %d time(s)\n",
        reads, rewrites);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        bench::Arguments args(argc, argv, "usage: startup_time [--runs N]");
        const int runs = args.Number("--runs", 21);
        args.CheckAllUsed();

        char dirTemplate[] = "/tmp/kelmora-startup-XXXXXX";
        if (::mkdtemp(dirTemplate) == nullptr) throw std::runtime_error("cannot make a directory");
        const fs::path dir = dirTemplate;
        fs::copy_file(KELMORA_SAMPLE_INI, dir / "kelmora.ini");

        const Child program{{KELMORA_BINARY}, dir.string()};
        const Child reference{{KELMORA_REFERENCE_BINARY}, dir.string()};
        bench::PrintMachine();
        // Untimed first runs fill the caches (program files, fonts).
        TimeToFirstPaint(program);
        TimeToFirstPaint(reference);

        std::vector<double> programTimes;
        std::vector<double> referenceTimes;
        for (int i = 0; i < runs; ++i) {
            programTimes.push_back(TimeToFirstPaint(program));
            referenceTimes.push_back(TimeToFirstPaint(reference));
        }
        std::printf("%d runs each, alternating; offscreen platform, hot cache\n", runs);
        const bench::Summary programSummary = bench::Summarise(programTimes);
        const bench::Summary referenceSummary = bench::Summarise(referenceTimes);
        bench::PrintSummary("kelmora: start to splash", programSummary);
        bench::PrintSummary("empty Qt window", referenceSummary);
        std::printf("  ratio kelmora/empty Qt window (medians) %.2f\n",
                    programSummary.median / referenceSummary.median);
        CountSettingsOpens(program, dir);
        fs::remove_all(dir);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "startup_time: %s\n", error.what());
        return 1;
    }
}
