// The cost of one question to the file system on a local disk: the time from
// Ask until its answer has run (a stat of a file some folders deep, answered
// within the patience), and the processor time it took, against the same
// stat made on the calling thread as the reference in the same command.
//
//   question_cost [--asks N] [--rounds R] [--depth D]

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <vector>

#include "bench_support.h"
#include "file_system_questions.h"

namespace {

qint64 SizeOf(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 ? qint64(info.st_size) : qint64(-1);
}

// Median microseconds of one call of `ask` over `asks` calls, wall and
// processor time per call.
void Measure(const std::function<bool()>& ask, int asks, bench::Rounds& rounds) {
    std::vector<double> wall;
    wall.reserve(asks);
    const double cpuBefore = bench::ProcessCpuMilliseconds();
    for (int i = 0; i < asks; ++i) {
        const auto start = bench::Clock::now();
        if (!ask()) throw std::runtime_error("a question was not answered within its patience");
        wall.push_back(bench::Milliseconds(bench::Clock::now() - start) * 1000);
    }
    rounds.Add(bench::Summarise(wall).median,
               (bench::ProcessCpuMilliseconds() - cpuBefore) * 1000 / asks);
}

}  // namespace

int main(int argc, char** argv) try {
    QCoreApplication app(argc, argv);
    bench::Arguments arguments(argc, argv, "question_cost [--asks N] [--rounds R] [--depth D]");
    const int asks = arguments.Number("--asks", 2000);
    const int roundCount = arguments.Number("--rounds", 5);
    const int depth = arguments.Number("--depth", 6);
    arguments.CheckAllUsed();

    QTemporaryDir dir;
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    QString folder = dir.path();
    for (int i = 0; i < depth; ++i) folder += QStringLiteral("/level%1").arg(i);
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/file.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write("12345") != 5)
        throw std::runtime_error("cannot write the file");
    file.close();
    const QByteArray path = QFile::encodeName(file.fileName());

    bench::PrintMachine();
    std::printf("a stat of %s (%lld names), %d asks per round, %d rounds; us per ask\n",
                path.constData(), static_cast<long long>(path.count('/')), asks, roundCount);
    fs_questions::QuestionSlot slot;
    qint64 size = 0;
    bench::Rounds direct;
    bench::Rounds asked;
    for (int round = 0; round < roundCount; ++round) {
        Measure(
            [&] {
                size = SizeOf(path);
                return true;
            },
            asks, direct);
        Measure(
            [&] {
                return slot.Ask<qint64>(
                    path, [&path] { return SizeOf(path); }, [&](qint64 got) { size = got; },
                    std::chrono::seconds(1));
            },
            asks, asked);
    }
    if (size != 5) throw std::runtime_error("the stat answered wrongly");
    const auto print = [](const char* label, const bench::Rounds& rounds) {
        std::printf("%s\n", label);
        bench::PrintSummary("wall", bench::Summarise(rounds.wall), "us");
        bench::PrintSummary("cpu ", bench::Summarise(rounds.cpu), "us");
    };
    print("stat on the calling thread", direct);
    print("asked through fs_questions", asked);
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "question_cost: %s\n", error.what());
    return 1;
}
