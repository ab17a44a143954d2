// The walker on trees that are hostile by shape or by content: very deep,
// very wide, odd names, special files, /proc, and entries swapped out while
// the walk runs. Each walk must end, list what is there and follow nothing
// it should not. Walks that could block run in a forked child under an
// alarm, so a hang fails the test instead of stalling the suite.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "deep_directory.h"
#include "file_tree_fixture.h"
#include "platform/unique_fd.h"
#include "walk_harness.h"
#include "walker.h"

namespace {

using test_support::RunInChild;
using test_support::Walk;

// Threads of this process now.
std::size_t ThreadCount() {
    std::size_t count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

// Runs `work` in a child that is killed after `seconds`; a killed child
// reports -1. The helper threads of an earlier walk may still be ending; a
// fork while one of them holds a lock (the allocator's, under the sanitizers)
// leaves the child waiting for it forever, so the fork waits (5 s at most)
// until no more threads run than at the first call.
int WithinSeconds(unsigned seconds, const std::function<int()>& work) {
    static const std::size_t threadsAtStart = ThreadCount();
    for (int wait = 0; wait < 500 && ThreadCount() > threadsAtStart; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return RunInChild([&] {
        ::alarm(seconds);
        return work();
    });
}

using ReliabilityTree = test_support::FileTreeTest;

// The names in the listing of the open directory `dirFd`, in listing order.
std::vector<std::string> ListingOf(int dirFd) {
    std::vector<std::string> names;
    DIR* stream = ::fdopendir(::dup(dirFd));
    if (stream == nullptr) return names;
    while (const dirent* entry = ::readdir(stream)) names.emplace_back(entry->d_name);
    ::closedir(stream);
    return names;
}

// A chain of 2000 directories: the full paths grow far beyond PATH_MAX, and
// the walk must neither need a path that long nor one open directory per
// level. The child runs under 1024 open files, the usual soft limit of a
// desktop session. At depth 10 the chain has siblings, at least one listed
// after it, so the walk must get back to that level after the deep descent.
TEST_F(ReliabilityTree, ChainOf2000DirectoriesUnderTheUsualOpenFileLimit) {
    constexpr int kDepth = 2000;
    constexpr int kSiblingDepth = 10;
    const std::string name(8, 'd');
    std::vector<std::string> siblings;
    UniqueFd level(::open(root_.c_str(), O_RDONLY | O_DIRECTORY));
    for (int depth = 0; depth < kDepth; ++depth) {
        ASSERT_EQ(::mkdirat(level.get(), name.c_str(), 0755), 0) << depth;
        while (depth == kSiblingDepth) {
            ASSERT_LT(siblings.size(), 50U);
            siblings.push_back("side" + std::to_string(siblings.size()));
            ASSERT_EQ(::mkdirat(level.get(), siblings.back().c_str(), 0755), 0);
            const std::string file = siblings.back() + "/side.txt";
            ::close(::openat(level.get(), file.c_str(), O_WRONLY | O_CREAT, 0644));
            const std::vector<std::string> listing = ListingOf(level.get());
            if (std::find(listing.begin(), listing.end(), name) <
                std::find(listing.begin(), listing.end(), siblings.back())) {
                break;
            }
        }
        level = UniqueFd(::openat(level.get(), name.c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_TRUE(level.valid()) << depth;
    }
    {
        const UniqueFd file(::openat(level.get(), "bottom.txt", O_WRONLY | O_CREAT, 0644));
        ASSERT_EQ(::write(file.get(), "abc", 3), 3);
    }

    const int code = WithinSeconds(60, [&] {
        const rlimit limit{1024, 1024};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
        Walk walk;
        walk.Run(root_, QStringLiteral("*.txt"));
        if (walk.entered != kDepth + 1 + static_cast<int>(siblings.size())) return 1;
        if (walk.lines.lines.size() != 1 + siblings.size()) return 2;
        const auto deepest = std::max_element(
            walk.lines.lines.begin(), walk.lines.lines.end(),
            [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
        if (!deepest->ends_with("/bottom.txt") || deepest->size() <= 4096) return 3;
        return walk.byteTotal == 3 ? 0 : 4;
    });
    EXPECT_EQ(code, 0) << "1: not every directory entered, 2: files missing, 3: deepest path, "
                          "4: size, -1: killed";

    // Removed from the bottom up through "..": no path call reaches that deep.
    ASSERT_EQ(::unlinkat(level.get(), "bottom.txt", 0), 0);
    for (int depth = kDepth - 1; depth >= 0; --depth) {
        UniqueFd parent(::openat(level.get(), "..", O_RDONLY | O_DIRECTORY));
        ASSERT_TRUE(parent.valid());
        ASSERT_EQ(::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR), 0);
        if (depth == kSiblingDepth) {
            for (const std::string& sibling : siblings) {
                ::unlinkat(parent.get(), (sibling + "/side.txt").c_str(), 0);
                ::unlinkat(parent.get(), sibling.c_str(), AT_REMOVEDIR);
            }
        }
        level = std::move(parent);
    }
}

// A walk that recursed once per level overflowed the stack near 40 000
// levels and killed the program; the levels are an explicit stack now.
// Built in memory where possible: on a disk mounted with discard, removing
// 100 000 directories alone takes minutes.
TEST_F(ReliabilityTree, ChainOf100000DirectoriesIsWalkedToTheBottom) {
    constexpr int kDepth = 100000;
    const QTemporaryDir shm(QStringLiteral("/dev/shm/kelmora-deep-XXXXXX"));
    const std::string root = shm.isValid() ? QFile::encodeName(shm.path()).toStdString() : root_;
    UniqueFd level(::open(root.c_str(), O_RDONLY | O_DIRECTORY));
    for (int depth = 0; depth < kDepth; ++depth) {
        ASSERT_EQ(::mkdirat(level.get(), "d", 0755), 0) << depth;
        level = UniqueFd(::openat(level.get(), "d", O_RDONLY | O_DIRECTORY));
        ASSERT_TRUE(level.valid()) << depth;
    }
    {
        const UniqueFd file(::openat(level.get(), "bottom.txt", O_WRONLY | O_CREAT, 0644));
        ASSERT_EQ(::write(file.get(), "abcd", 4), 4);
    }

    const int code = WithinSeconds(120, [&] {
        Walk walk;
        walk.Run(root, QStringLiteral("*.txt"));
        if (walk.entered != kDepth + 1) return 1;
        if (walk.lines.lines.size() != 1 ||
            walk.lines.lines[0].size() != root.size() + 2 * kDepth + 11) {
            return 2;
        }
        return walk.byteTotal == 4 ? 0 : 3;
    });
    EXPECT_EQ(code, 0) << "1: not every directory entered, 2: bottom file, 3: size, "
                          "-1: crashed or killed";

    ASSERT_EQ(::unlinkat(level.get(), "bottom.txt", 0), 0);
    for (int depth = kDepth - 1; depth >= 0; --depth) {
        UniqueFd parent(::openat(level.get(), "..", O_RDONLY | O_DIRECTORY));
        ASSERT_TRUE(parent.valid());
        ASSERT_EQ(::unlinkat(parent.get(), "d", AT_REMOVEDIR), 0);
        level = std::move(parent);
    }
}

// A start directory deeper than PATH_MAX (a folder found below another
// start, given back on the command line) was refused by open() with "File
// name too long": 0 files, without a word. It is reached stretch by
// stretch, as the walk reaches such a folder from above.
TEST_F(ReliabilityTree, StartDirectoryDeeperThanPathMaxIsWalked) {
    test_support::DeepDirectory deep(QByteArray::fromStdString(root_));
    ASSERT_TRUE(deep.Ok());
    ASSERT_TRUE(deep.Write("a.txt", "abc"));

    Walk walk;
    walk.Run(deep.Path().toStdString(), QStringLiteral("*.txt"));
    EXPECT_EQ(walk.lines.lines, std::vector<std::string>{deep.Path().toStdString() + "/a.txt"});
    EXPECT_EQ(walk.byteTotal, 3U);
}

TEST_F(ReliabilityTree, HundredThousandFilesInOneDirectory) {
    constexpr int kFiles = 100000;
    MakeDir("wide");
    const UniqueFd dir(::open(Path("wide").c_str(), O_RDONLY | O_DIRECTORY));
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "f" + std::to_string(i) + (i % 10 == 0 ? ".txt" : ".dat");
        const UniqueFd file(::openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT, 0644));
        ASSERT_TRUE(file.valid()) << name;
        if (i % 1000 == 0) {
            ASSERT_EQ(::write(file.get(), "0123456789", 10), 10);
        }
    }

    Walk walk;
    walk.Run(root_, QStringLiteral("*.txt"));
    EXPECT_EQ(walk.fileCount, kFiles / 10);
    EXPECT_EQ(walk.lines.lines.size(), static_cast<std::size_t>(kFiles / 10));
    EXPECT_EQ(walk.byteTotal, 10 * kFiles / 1000);
}

// Every byte but "/" and NUL may be part of a name; the line keeps the bytes
// exactly, so the size lookup by that name still works.
TEST_F(ReliabilityTree, NamesWithLineBreakTabInvalidUtf8AndFullLength) {
    const std::vector<std::string> names = {"line\nbreak.txt", "tab\there.txt",
                                            "bad\xC3(\xFF\xFE.txt", std::string(251, 'n') + ".txt",
                                            " leading and trailing blank .txt"};
    std::vector<std::string> expected;
    std::int64_t size = 0;
    for (const std::string& name : names) {
        size += static_cast<std::int64_t>(name.size());
        MakeFile(name, name.size());
        expected.push_back(Path(name));
    }
    std::sort(expected.begin(), expected.end());

    Walk walk;
    walk.Run(root_, QStringLiteral("*.txt"));
    EXPECT_EQ(walk.Sorted(), expected);
    EXPECT_EQ(walk.byteTotal, size);
    // QTemporaryDir cannot remove a name that is not UTF-8.
    for (const std::string& path : expected) ::unlink(path.c_str());
}

// Entries swapped out after their directory was listed, right before the
// first subdirectory is read (one helper thread reads in walk order): its file
// becomes a FIFO, one sibling becomes a plain file and the other a link to a
// directory outside the tree. Nothing outside the tree may be listed, nothing
// may block, and each swapped entry counts as what it is then.
TEST_F(ReliabilityTree, EntriesReplacedDuringTheWalk) {
    MakeDir("outside");
    MakeFile("outside/secret.txt", 7);
    MakeDir("tree");
    for (const char* dir : {"tree/a", "tree/b", "tree/c"}) {
        MakeDir(dir);
        MakeFile(std::string(dir) + "/f.txt", 1);
    }

    // The subdirectories are walked in listing order.
    std::vector<std::string> order;
    DIR* listing = ::opendir(Path("tree").c_str());
    ASSERT_NE(listing, nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.') order.push_back(Path("tree/") + entry->d_name);
    }
    ::closedir(listing);
    ASSERT_EQ(order.size(), 3U);

    const int code = WithinSeconds(20, [&] {
        Walk walk;
        walk.readAhead.threads = 1;
        walk.readAhead.beforeRead = [&](const std::string& name) {
            if (order[0] != Path("tree/") + name) return;
            ::unlink((order[0] + "/f.txt").c_str());
            ::mkfifo((order[0] + "/f.txt").c_str(), 0644);
            for (const std::string& sibling : {order[1], order[2]}) {
                ::unlink((sibling + "/f.txt").c_str());
                ::rmdir(sibling.c_str());
            }
            ::close(::open(order[1].c_str(), O_WRONLY | O_CREAT, 0644));
            ::symlink(Path("outside").c_str(), order[2].c_str());
        };
        walk.Run(Path("tree"), QStringLiteral("*"));
        if (walk.lines.lines != std::vector<std::string>{order[0] + "/f.txt"}) return 1;
        return walk.entered == 4 && walk.byteTotal == 0 ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << "1: lines (a link followed?), 2: entered count or sizes, "
                          "-1: blocked and killed";
}

// A FIFO would block an open for reading until a writer comes; a socket
// cannot be opened at all. Both are listed like files, sized 0, never opened.
TEST_F(ReliabilityTree, FifoAndSocketAreListedNeverOpened) {
    MakeDir("sub");
    ASSERT_EQ(::mkfifo(Path("sub/pipe.txt").c_str(), 0644), 0);
    const UniqueFd sock(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("sub/sock.txt");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(sock.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    MakeFile("sub/plain.txt", 4);

    const int code = WithinSeconds(20, [&] {
        Walk walk;
        walk.Run(root_, QStringLiteral("*.txt"));
        if (walk.Sorted() !=
            std::vector<std::string>{Path("sub/pipe.txt"), Path("sub/plain.txt"), socketPath}) {
            return 1;
        }
        return walk.byteTotal == 4 ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << "1: lines, 2: sizes, -1: blocked and killed";
}

// Files of /proc report size 0 whatever they hold: found, counted, 0 bytes.
TEST_F(ReliabilityTree, ProcFilesReportSizeZero) {
    Walk walk;
    walk.Run("/proc/self", QStringLiteral("st?t*"), false);
    EXPECT_EQ(walk.Sorted(), (std::vector<std::string>{"/proc/self/stat", "/proc/self/statm",
                                                       "/proc/self/status"}));
    EXPECT_EQ(walk.byteTotal, 0);
}

}  // namespace
