/*
 * Races the window's own search against external commands and prints their times and ratios. The
 * constructor enters the window search first, and Count and Print rely on that place; AddCommand
 * appends the others. Count runs each contender once for its number of finds, while Round adds one
 * timing to each. The commands share one output file that each run overwrites, so a count must be
 * read before the next command starts.
 */
#include "bench_race.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "main_window/u_menu.h"

extern char** environ;

namespace bench {

namespace {

// Counts a last line without a newline too; a file that cannot be opened gives 0.
long CountLines(const std::string& file) {
    std::ifstream in(file);
    long lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

}  // namespace

// Needs at least one argument, the program, which is looked up on PATH. Only standard output is
// redirected; truncating the file removes the lines of an earlier run.
ChildRun RunCommand(const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Started before the spawn, so the wall time includes creating the process.
    const auto start = Clock::now();
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error instead of setting errno. The file actions are already freed,
    // so throwing leaks nothing.
    if (error != 0) throw std::runtime_error("cannot start " + arguments[0]);
    int status = 0;
    rusage usage{};
    // wait4 gives the CPU time of this child alone, without that of earlier ones; a wait
    // interrupted by a signal is repeated.
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) throw std::runtime_error("cannot wait for " + arguments[0]);
    }
    const double wall = Milliseconds(Clock::now() - start);
    // find reports unreadable directories with status 1 and goes on.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        throw std::runtime_error(arguments[0] + " failed");
    }
    // Seconds and microseconds to milliseconds: 1 s and 500000 µs give 1000 + 500 = 1500.
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {wall, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

bool HaveProgram(const char* name) {
    const std::string path = std::string("/usr/bin/") + name;
    return ::access(path.c_str(), X_OK) == 0;
}

// The window is held by reference and must outlive the race; directory and mask are copied into
// the closure.
Race::Race(WindowSearch& window, std::string dir, const std::string& mask, std::string scratch)
    : scratch_(std::move(scratch)) {
    const QString windowMask = QString::fromStdString(mask);
    contenders_.push_back({"window search",
                           [&window, dir, windowMask] {
                               Rounds search;
                               Rounds withTone;
                               window.Run(dir, windowMask, search, withTone);
                               return ChildRun{search.wall.front(), search.cpu.front()};
                           },
                           {},
                           0});
}

void Race::AddCommand(std::string name, std::vector<std::string> command) {
    // Captures `this` for Output(), so the race must stay at its address once a command is added.
    contenders_.push_back(
        {std::move(name), [this, command] { return RunCommand(command, Output()); }, {}, 0});
}

void Race::Count() {
    for (Contender& contender : contenders_) {
        contender.run();
        contender.found = &contender == &contenders_.front()
                              ? static_cast<long>(SearchState.DateiAnzahl)
                              : CountLines(Output());
    }
}

void Race::Round(int round, const std::function<void()>& beforeEach) {
    const std::size_t n = contenders_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Rotates the order so that no contender always goes first: with three, round 1 runs 1, 2,
        // 0.
        Contender& contender = contenders_[(i + static_cast<std::size_t>(round)) % n];
        // Runs outside the timed part, so its cost is not charged to the contender.
        beforeEach();
        const ChildRun run = contender.run();
        contender.rounds.Add(run.wallMs, run.cpuMs);
    }
}

void Race::Print() const {
    for (const Contender& contender : contenders_) {
        std::printf("  %s: %ld found\n", contender.name.c_str(), contender.found);
    }
    for (const Contender& contender : contenders_) {
        PrintRounds(contender.name.c_str(), contender.rounds);
    }
    const Contender& window = contenders_.front();
    for (std::size_t i = 1; i < contenders_.size(); ++i) {
        const std::string label = "window search/" + contenders_[i].name;
        PrintRatios(label.c_str(), window.rounds, contenders_[i].rounds);
    }
}

}  // namespace bench
