// The walker with its listings read ahead by helper threads: however many
// threads and however tight the bounds, the walk must give the lines, order,
// counters and callbacks of a walk that reads one directory at a time; and a
// read that does not return must neither hold up a stop nor leave a thread
// touching what the walk wrote.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "file_tree_fixture.h"
#include "read_gate.h"
#include "walk_harness.h"
#include "walker.h"

namespace {

using test_support::Walk;

ReadAhead OneAtATime() {
    ReadAhead readAhead;
    readAhead.threads = 1;
    readAhead.listings = 1;
    return readAhead;
}

// Three threads, two listings ahead, a byte bound every listing exceeds and
// two kept handles: every bound is hit on the trees below.
ReadAhead Tight() {
    ReadAhead readAhead;
    readAhead.threads = 3;
    readAhead.listings = 2;
    readAhead.bytes = 1;
    readAhead.handles = 2;
    return readAhead;
}

class WalkerPrefetch : public test_support::FileTreeTest {
  protected:
    // Subdirectory names of `relative` in listing order.
    std::vector<std::string> SubdirsOf(const std::string& relative) const {
        std::vector<std::string> names;
        DIR* stream = ::opendir(Path(relative).c_str());
        while (const dirent* entry = stream == nullptr ? nullptr : ::readdir(stream)) {
            if (entry->d_type == DT_DIR && entry->d_name[0] != '.') names.push_back(entry->d_name);
        }
        if (stream != nullptr) ::closedir(stream);
        return names;
    }
    // Subdirectories a, b, c of the start, each with f.txt of 1 byte.
    std::vector<std::string> ThreeSubdirs() const {
        for (const char* dir : {"a", "b", "c"}) {
            MakeDir(dir);
            MakeFile(std::string(dir) + "/f.txt", 1);
        }
        return SubdirsOf(".");
    }
};

// A binary tree three levels deep, and a chain ten levels deep with a sibling
// at each level (deeper than the two handles of Tight()); a file in each
// directory. Every stop point gives the same walk under every setting.
TEST_F(WalkerPrefetch, EverySettingGivesTheWalkOfOneReadAtATime) {
    std::vector<std::string> dirs = {"t"};
    for (std::size_t i = 0; i < dirs.size() && dirs.size() < 15; ++i) {
        dirs.push_back(dirs[i] + "/0");
        dirs.push_back(dirs[i] + "/1");
    }
    std::string chain = "c";
    for (int level = 0; level < 10; ++level) {
        dirs.push_back(chain);
        dirs.push_back(chain + "s");
        chain += "/d";
    }
    for (const std::string& dir : dirs) {
        MakeDir(dir);
        MakeFile(dir + "/f.txt", dir.size());
        MakeFile(dir + "/g.dat", 3);
    }

    Walk reference;
    reference.readAhead = OneAtATime();
    reference.Run(root_, QStringLiteral("*.txt"));
    ASSERT_EQ(reference.entered, static_cast<int>(dirs.size()) + 1);
    ASSERT_EQ(reference.fileCount, static_cast<std::int64_t>(dirs.size()));

    for (int stopAt = -1; stopAt < reference.entered; ++stopAt) {
        Walk expected;
        expected.readAhead = OneAtATime();
        expected.stopAt = stopAt;
        expected.Run(root_, QStringLiteral("*.txt"));
        for (const ReadAhead& readAhead : {ReadAhead{}, Tight()}) {
            Walk walk;
            walk.readAhead = readAhead;
            walk.stopAt = stopAt;
            walk.Run(root_, QStringLiteral("*.txt"));
            EXPECT_TRUE(walk == expected) << "stop at " << stopAt << ", " << readAhead.threads
                                          << " threads: " << walk.lines.lines.size() << " lines, "
                                          << walk.entered << " entered";
        }
    }
}

// Directories changed after their parent was read but before their own read:
// one removed, one made unreadable. Their reads are held until the walk has
// entered the first subdirectory, which makes the changes; each setting then
// sees what a walk reading one directory at a time sees. As root reads every
// directory, the walk runs in a child without privileges.
TEST_F(WalkerPrefetch, DirectoryRemovedAndOneMadeUnreadableDuringTheWalk) {
    for (const ReadAhead& setting : {OneAtATime(), ReadAhead{}, Tight()}) {
        const std::vector<std::string> order = ThreeSubdirs();
        ASSERT_EQ(order.size(), 3U);
        for (const std::string& path : {root_, Path(order[1]), Path(order[2])}) {
            ASSERT_EQ(::chown(path.c_str(), test_support::kNobody, test_support::kNobody), 0);
        }

        const int code = test_support::RunInChild(
            [&] {
                test_support::ReadGate gate;
                Walk walk;
                walk.readAhead = setting;
                walk.readAhead.beforeRead = [&](const std::string& name) {
                    gate.Pass(name, {order[1], order[2]});
                };
                walk.onEnter = [&] {
                    if (walk.entered != 2) return;
                    ::chmod(Path(order[1]).c_str(), 0311);
                    std::filesystem::remove_all(Path(order[2]));
                    gate.Open();
                };
                walk.Run(root_, QStringLiteral("*.txt"));
                if (walk.lines.lines != std::vector<std::string>{Path(order[0] + "/f.txt")}) {
                    return 1;
                }
                return walk.entered == 4 && walk.byteTotal == 1 ? 0 : 2;
            },
            true);
        EXPECT_EQ(code, 0) << setting.threads << " threads; 1: lines, 2: entered or bytes";

        ::chmod(Path(order[1]).c_str(), 0755);
        std::filesystem::remove_all(Path(order[0]));
        std::filesystem::remove_all(Path(order[1]));
        std::filesystem::remove_all(Path(order[2]));
    }
}

// A read that never returns (a hung mount): Stop, pressed while the walk
// waits for it, ends the walk at once with what was found; the helper that
// is stuck adds nothing when its read returns at last, and then lets go of
// everything it held.
TEST_F(WalkerPrefetch, StopWhileAReadIsHeldEndsTheWalkAndTheHelperLetsGo) {
    const std::vector<std::string> order = ThreeSubdirs();
    test_support::ReadGate gate;
    // Lives as long as anything holds the read function.
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> heldByHelper = token;

    Walk walk;
    walk.readAhead.beforeRead = [&gate, &order, token = std::move(token)](const std::string& name) {
        gate.Pass(name, {order[1]});
    };
    int waits = 0;
    walk.whileWaiting = [&] {
        if (++waits == 3) walk.stop = true;
    };
    walk.Run(root_, QStringLiteral("*.txt"));
    walk.readAhead = {};

    EXPECT_EQ(walk.lines.lines, std::vector<std::string>{Path(order[0] + "/f.txt")});
    EXPECT_EQ(walk.entered, 4);  // the held one, then the last left at once
    EXPECT_EQ(waits, 3);

    gate.Open();
    for (int wait = 0; wait < 1000 && !heldByHelper.expired(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(heldByHelper.expired());
    EXPECT_EQ(walk.lines.lines.size(), 1U);
    EXPECT_EQ(walk.fileCount, 1);
}

// A later walk that comes to a directory whose read is still held (a hung
// mount) does not read it again with a helper of its own, which would stay
// stuck as well: it waits for the read in flight and reads the directory once
// that has returned. Before, every walk left one more helper in the read.
TEST_F(WalkerPrefetch, LaterWalkWaitsForTheReadStillInFlightAndReadsOnceItReturns) {
    const std::vector<std::string> order = ThreeSubdirs();
    test_support::ReadGate gate;
    std::atomic<int> heldReads = 0;
    const auto holdTheMiddle = [&](const std::string& name) {
        if (name != order[1]) return;
        ++heldReads;
        gate.Pass(name, {order[1]});
    };

    Walk first;
    first.readAhead.beforeRead = holdTheMiddle;
    first.whileWaiting = [&] { first.stop = gate.SomeoneWaits(); };
    first.Run(root_, QStringLiteral("*.txt"));
    ASSERT_EQ(heldReads, 1);

    Walk second;
    second.readAhead.beforeRead = holdTheMiddle;
    int waits = 0;
    int readsWhileHeld = 0;
    second.whileWaiting = [&] {
        // Long enough for a helper of its own to have come to the read.
        if (++waits != 20) return;
        readsWhileHeld = heldReads;
        gate.Open();
    };
    second.Run(root_, QStringLiteral("*.txt"));
    EXPECT_EQ(readsWhileHeld, 1);
    EXPECT_EQ(heldReads, 2);  // the first walk's, and the second's once it had returned
    EXPECT_GE(waits, 20);
    std::vector<std::string> all;
    for (const std::string& dir : order) all.push_back(Path(dir + "/f.txt"));
    EXPECT_EQ(second.lines.lines, all);
}

}  // namespace
