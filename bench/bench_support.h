#pragma once

// What every benchmark prints the same way: the machine it ran on, medians
// with min-max of repeated rounds, and the process's own clocks and memory.
// Wall time is what a user waits; processor time (user + system) is what the
// work cost, and it stays meaningful when other jobs share the processors.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

struct Summary {
    double median = 0;
    double min = 0;
    double max = 0;
};

// `values` must not be empty.
Summary Summarise(std::vector<double> values);

// The value below which `fraction` of the values lie (nearest rank).
double Percentile(std::vector<double> values, double fraction);

double Milliseconds(Clock::duration elapsed);

// Processor time of this process (all threads), user plus system, in ms.
double ProcessCpuMilliseconds();

// Processor time of the calling thread alone, user plus system, in ms.
double ThreadCpuMilliseconds();

// Resident memory of this process in bytes (/proc/self/statm).
std::int64_t ResidentBytes();

// "machine: 2 processors, <model>, load 1.02 0.80 0.75" on one line.
void PrintMachine();

// "  <label> median <m> <unit>   min-max <a> - <b> <unit>"
void PrintSummary(const char* label, const Summary& summary, const char* unit = "ms");

// A wall-time and a processor-time series of the same rounds.
struct Rounds {
    std::vector<double> wall;
    std::vector<double> cpu;
    void Add(double wallMs, double cpuMs) {
        wall.push_back(wallMs);
        cpu.push_back(cpuMs);
    }
};

// Prints both series of `rounds` under `label`.
void PrintRounds(const char* label, const Rounds& rounds);

// Prints the ratios a/b of the medians of both series.
void PrintRatios(const char* label, const Rounds& a, const Rounds& b);

// Simple command-line reading shared by the benchmarks: `--name value` pairs,
// `--flag`, and at most one positional argument. Unknown options throw
// std::invalid_argument with `usage` as the message.
class Arguments {
  public:
    Arguments(int argc, char** argv, std::string usage);
    bool Flag(const char* name);
    int Number(const char* name, int fallback);
    std::string Text(const char* name, const std::string& fallback);
    std::string Positional(const std::string& fallback);
    // Throws when an argument was given that nobody asked for.
    void CheckAllUsed() const;

  private:
    std::vector<std::string> args_;
    std::vector<bool> used_;
    std::string usage_;
};

}  // namespace bench
