/*
 * Reads processor clocks and /proc, reduces series of timings to medians and ratios, prints them,
 * and hands out command-line arguments. PrintRounds and PrintRatios pass both series of a Rounds
 * through Summarise, so both need at least one round. Arguments records in used_ what its readers
 * have taken: callers ask for options first, then for positional arguments, and call CheckAllUsed
 * last.
 */
#include "bench_support.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace bench {

Summary Summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count takes the mean of the two middle values: 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

double Percentile(std::vector<double> values, double fraction) {
    std::sort(values.begin(), values.end());
    // Five values and a fraction of 0.5 give rank ceil(2.5) = 3, which is index 2. The clamp lifts
    // rank 0, from a fraction of 0, to 1, so that the subtraction below cannot wrap around.
    const auto rank = static_cast<std::size_t>(std::ceil(fraction * values.size()));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

double Milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

double ProcessCpuMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double ThreadCpuMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0;
    std::int64_t resident = 0;
    if (!(statm >> size >> resident)) throw std::runtime_error("cannot read /proc/self/statm");
    // statm counts in pages: 1000 resident pages of 4096 bytes are 4096000 bytes.
    return resident * ::sysconf(_SC_PAGESIZE);
}

void PrintMachine() {
    std::string model = "unknown processor";
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.starts_with("model name")) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    }
    double load[3] = {};
    // getloadavg returns how many averages it filled in, or -1 on failure.
    const int known = ::getloadavg(load, 3);
    std::printf("machine: %u processors, %s, load %.2f %.2f %.2f%s\n",
                std::thread::hardware_concurrency(), model.c_str(), load[0], load[1], load[2],
                known == 3 ? "" : " (unknown)");
}

void PrintSummary(const char* label, const Summary& summary, const char* unit) {
    std::printf("  %-28s median %9.1f %s   min-max %9.1f - %9.1f %s\n", label, summary.median, unit,
                summary.min, summary.max, unit);
}

void PrintRounds(const char* label, const Rounds& rounds) {
    const std::string wall = std::string(label) + " wall";
    const std::string cpu = std::string(label) + " cpu";
    PrintSummary(wall.c_str(), Summarise(rounds.wall));
    PrintSummary(cpu.c_str(), Summarise(rounds.cpu));
}

// A ratio above 1 means that a took longer: medians of 30 ms and 20 ms print 1.50.
void PrintRatios(const char* label, const Rounds& a, const Rounds& b) {
    std::printf("  ratio %s (medians): wall %.2f, cpu %.2f\n", label,
                Summarise(a.wall).median / Summarise(b.wall).median,
                Summarise(a.cpu).median / Summarise(b.cpu).median);
}

// The size of used_ comes from args_, so args_ must stay declared before it in the class.
Arguments::Arguments(int argc, char** argv, std::string usage)
    : args_(argv + 1, argv + argc), used_(args_.size(), false), usage_(std::move(usage)) {}

bool Arguments::Flag(const char* name) {
    for (std::size_t i = 0; i < args_.size(); ++i) {
        if (!used_[i] && args_[i] == name) {
            used_[i] = true;
            return true;
        }
    }
    return false;
}

// Takes the first unused match and whatever follows it, even a word that starts with "-". A
// repeated option stays unused and makes CheckAllUsed throw.
std::string Arguments::Text(const char* name, const std::string& fallback) {
    for (std::size_t i = 0; i < args_.size(); ++i) {
        if (used_[i] || args_[i] != name) continue;
        if (i + 1 >= args_.size()) throw std::invalid_argument(usage_);
        used_[i] = used_[i + 1] = true;
        return args_[i + 1];
    }
    return fallback;
}

int Arguments::Number(const char* name, int fallback) {
    const std::string text = Text(name, "");
    if (text.empty()) return fallback;
    std::size_t end = 0;
    const int value = std::stoi(text, &end);
    // The whole text must be a number of at least 1: "3x" stops at end = 1 of 2 characters and is
    // refused, as is "0".
    if (end != text.size() || value < 1) throw std::invalid_argument(usage_);
    return value;
}

// Option values must be taken before this call: in "--rounds 5 DIR" an unread "5" would be
// returned here. A second call gives the next free argument.
std::string Arguments::Positional(const std::string& fallback) {
    for (std::size_t i = 0; i < args_.size(); ++i) {
        if (!used_[i] && !args_[i].starts_with("-")) {
            used_[i] = true;
            return args_[i];
        }
    }
    return fallback;
}

void Arguments::CheckAllUsed() const {
    if (std::find(used_.begin(), used_.end(), false) != used_.end()) {
        throw std::invalid_argument(usage_);
    }
}

}  // namespace bench
