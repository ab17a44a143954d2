#pragma once

// The window's whole search against external finders on the same directory,
// each run in turn, the order turning with the round, so that all see the same
// cache and machine state. The window's processor time is that of the whole
// process (every thread, the read-ahead helpers among them); an external
// command's is its own (wait4), so both count what the search cost.

#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_window.h"

namespace bench {

struct ChildRun {
    double wallMs = 0;
    double cpuMs = 0;
};

// Runs `arguments` with its output into `output`; throws when it cannot be
// started or fails (find's status 1 for unreadable directories counts as done).
ChildRun RunCommand(const std::vector<std::string>& arguments, const std::string& output);

// True when /usr/bin/`name` can be run.
bool HaveProgram(const char* name);

class Race {
  public:
    // The window's search of `dir` for `mask` is the first contender; the
    // commands' output goes to a file in `scratch`.
    Race(WindowSearch& window, std::string dir, const std::string& mask, std::string scratch);

    void AddCommand(std::string name, std::vector<std::string> command);

    // Untimed runs that count what each one finds.
    void Count();

    // One run of each, in an order that turns with the round; `beforeEach`
    // runs before every run, untimed.
    void Round(int round, const std::function<void()>& beforeEach);

    // What each found, their medians, and the window's ratio to each.
    void Print() const;

  private:
    struct Contender {
        std::string name;
        std::function<ChildRun()> run;
        Rounds rounds;
        long found = 0;
    };

    std::string Output() const { return scratch_ + "/output.txt"; }

    std::string scratch_;
    std::vector<Contender> contenders_;
};

}  // namespace bench
