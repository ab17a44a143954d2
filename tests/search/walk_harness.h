#pragma once

// One walk of the directory walker for the search tests: its inputs (mask,
// read-ahead, hooks, where to stop) and everything it left behind. `Lines`
// receives the result lines; Walk collects them, a test that checks more of
// the calls passes a recorder of its own.
//
//   test_support::Walk walk;
//   walk.readAhead.threads = 4;
//   walk.Run(root, QStringLiteral("*.txt"));
//   EXPECT_EQ(walk.fileCount, 3);

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "collected_lines.h"
#include "walker.h"

namespace test_support {

template <class Lines>
struct BasicWalk {
    void Run(const std::string& dir, const QString& mask, bool withSubdirs = true,
             bool clearFirst = false) {
        WalkTargets targets{lines,
                            fileCount,
                            byteTotal,
                            stop,
                            [this] {
                                ++entered;
                                linesWhenEntered.push_back(lines.lines.size());
                                if (entered == stopAt + 1) stop = true;
                                if (onEnter) onEnter();
                            },
                            whileWaiting,
                            readAhead};
        WalkDirectoryTree(
            {QFile::decodeName(QByteArray::fromStdString(dir)), mask, withSubdirs, clearFirst},
            targets);
    }

    std::vector<std::string> Sorted() const {
        std::vector<std::string> sorted = lines.lines;
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    // The same lines in the same order, the same counters and as many
    // directories entered.
    bool operator==(const BasicWalk& other) const {
        return lines.lines == other.lines.lines && fileCount == other.fileCount &&
               byteTotal == other.byteTotal && entered == other.entered;
    }

    Lines lines;
    std::int64_t fileCount = 0;
    std::uint64_t byteTotal = 0;
    bool stop = false;
    int entered = 0;
    int stopAt = -1;  // the directory (in walk order) whose entering sets stop
    std::vector<std::size_t> linesWhenEntered;  // lines found when each was entered
    std::function<void()> onEnter;
    std::function<void()> whileWaiting;
    ReadAhead readAhead;
};

using Walk = BasicWalk<CollectedLines>;

}  // namespace test_support
