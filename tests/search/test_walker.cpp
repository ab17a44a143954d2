// The directory walker on fixture trees built in a temporary directory. Where
// the order of a directory listing matters, the expectations are taken from
// the listing itself (or from an unstopped walk), never assumed.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "datei_laenge.h"
#include "file_tree_fixture.h"
#include "platform/unique_fd.h"
#include "walk_harness.h"
#include "walker.h"

namespace {

class RecordingLines : public ResultLines {
  public:
    void BeginUpdate() override {
        ++begins;
        inUpdate = true;
    }
    void EndUpdate() override {
        ++ends;
        inUpdate = false;
    }
    void Clear() override { lines.clear(); }
    void Append(std::string_view nativePath) override {
        EXPECT_TRUE(inUpdate) << "line appended outside update mode";
        lines.emplace_back(nativePath);
        if (onAppend) onAppend(lines.back());
    }

    std::vector<std::string> lines;
    int begins = 0;
    int ends = 0;
    bool inUpdate = false;
    std::function<void(const std::string&)> onAppend;
};

// Each line checked for being appended in update mode.
using Walk = test_support::BasicWalk<RecordingLines>;

struct Listing {
    std::vector<std::string> files;
    std::vector<std::string> dirs;
};

// The directory's entries in the order the file system lists them.
Listing ListingOf(const std::string& dir) {
    Listing listing;
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr) throw std::runtime_error("cannot list " + dir);
    while (const dirent* entry = ::readdir(stream)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        (entry->d_type == DT_DIR ? listing.dirs : listing.files).push_back(name);
    }
    ::closedir(stream);
    return listing;
}

int OpenDescriptorCount() {
    const QDir fds(QStringLiteral("/proc/self/fd"));
    return static_cast<int>(fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

using WalkerTest = test_support::FileTreeTest;

TEST_F(WalkerTest, StartDirectoryWithOrWithoutSeparatorGivesTheSameLines) {
    MakeFile("a.txt", 1);
    MakeDir("x");
    MakeFile("x/b.txt", 2);

    Walk plain;
    plain.Run(root_, QStringLiteral("*.txt"));
    Walk withSeparator;
    withSeparator.Run(root_ + "/", QStringLiteral("*.txt"));

    EXPECT_EQ(Sorted(plain.lines.lines),
              (std::vector<std::string>{Path("a.txt"), Path("x/b.txt")}));
    EXPECT_EQ(withSeparator.lines.lines, plain.lines.lines);
    EXPECT_EQ(plain.fileCount, 2);
    EXPECT_EQ(plain.byteTotal, 3);
    EXPECT_EQ(plain.entered, 2);
    EXPECT_EQ(plain.lines.begins, 1);
    EXPECT_EQ(plain.lines.ends, 1);
}

// "/" alone and an empty directory search nothing, but update mode and the
// clearing still happen; the counters keep what they had.
TEST_F(WalkerTest, SlashAloneOrEmptyDirectorySearchesNothing) {
    for (const std::string dir : {"/", ""}) {
        for (const bool clearFirst : {false, true}) {
            Walk walk;
            walk.lines.lines = {"earlier"};
            walk.fileCount = 4;
            walk.byteTotal = 9;
            walk.Run(dir, QStringLiteral("*"), true, clearFirst);
            EXPECT_EQ(walk.lines.lines.size(), clearFirst ? 0U : 1U) << dir;
            EXPECT_EQ(walk.fileCount, 4);
            EXPECT_EQ(walk.byteTotal, 9);
            EXPECT_EQ(walk.entered, 0);
            EXPECT_EQ(walk.lines.ends, 1);
        }
    }
}

TEST_F(WalkerTest, MissingStartDirectoryGivesNothing) {
    Walk walk;
    walk.Run(Path("missing"), QStringLiteral("*"));
    EXPECT_TRUE(walk.lines.lines.empty());
    EXPECT_EQ(walk.fileCount, 0);
    EXPECT_EQ(walk.entered, 1);
}

// Directories are walked whatever their names, never results; hidden files are
// results that count 0 bytes, as DateiLaenge has it.
TEST_F(WalkerTest, DirectoriesAreWalkedNotListedAndHiddenFilesCountNothing) {
    MakeFile("a.exe", 1);
    MakeFile("B.EXE", 2);
    MakeFile(".hidden.exe", 5);
    MakeFile("other.txt", 7);
    MakeDir("c.exe");
    MakeFile("c.exe/d.exe", 4);
    MakeDir("x.y");
    MakeFile("x.y/e.Exe", 8);

    Walk walk;
    walk.Run(root_, QStringLiteral("*.exe"));

    EXPECT_EQ(Sorted(walk.lines.lines), Sorted({Path(".hidden.exe"), Path("B.EXE"), Path("a.exe"),
                                                Path("c.exe/d.exe"), Path("x.y/e.Exe")}));
    EXPECT_EQ(walk.fileCount, 5);
    EXPECT_EQ(walk.byteTotal, 1 + 2 + 0 + 4 + 8);

    Walk everything;
    everything.Run(root_, QStringLiteral("*.*"));
    EXPECT_EQ(everything.fileCount, 6);  // all files, neither directory
}

TEST_F(WalkerTest, WithoutSubdirectoriesOnlyTheStartDirectoryIsListed) {
    MakeDir("only");
    MakeFile("only/a.txt", 1);
    MakeDir("dirs");
    MakeFile("dirs/b.txt", 1);

    Walk walk;
    walk.Run(Path("dirs"), QStringLiteral("*"), false);
    EXPECT_EQ(walk.lines.lines, std::vector<std::string>{Path("dirs/b.txt")});

    MakeDir("dirs/sub");
    MakeFile("dirs/sub/c.txt", 1);
    ::unlink(Path("dirs/b.txt").c_str());
    Walk holdsOnlySubdirs;
    holdsOnlySubdirs.Run(Path("dirs"), QStringLiteral("*"), false);
    EXPECT_TRUE(holdsOnlySubdirs.lines.lines.empty());
    EXPECT_EQ(holdsOnlySubdirs.entered, 1);
}

TEST_F(WalkerTest, CountersAccumulateOverCallsAndClearFirstEmptiesTheLines) {
    MakeFile("a.txt", 3);
    MakeFile("b.txt", 4);

    Walk walk;
    walk.Run(root_, QStringLiteral("*.txt"));
    walk.Run(root_, QStringLiteral("*.txt"));
    EXPECT_EQ(walk.lines.lines.size(), 4U);
    EXPECT_EQ(walk.fileCount, 4);
    EXPECT_EQ(walk.byteTotal, 14);

    walk.Run(root_, QStringLiteral("a*"), true, true);
    EXPECT_EQ(walk.lines.lines, std::vector<std::string>{Path("a.txt")});
    EXPECT_EQ(walk.fileCount, 5);
}

// Files of a directory first in listing order, then each subdirectory in
// listing order, walked completely before the next.
TEST_F(WalkerTest, FilesComeBeforeSubdirectoriesInListingOrder) {
    for (const char* dir : {"s1", "s2", "s3"}) {
        MakeDir(dir);
        MakeFile(std::string(dir) + "/t.txt", 1);
        MakeFile(std::string(dir) + "/w.txt", 1);
        MakeDir(std::string(dir) + "/u");
        MakeFile(std::string(dir) + "/u/v.txt", 1);
    }
    for (const char* file : {"r1.txt", "r2.txt", "r3.txt", "r4.txt"}) MakeFile(file, 1);

    std::vector<std::string> expected;
    const Listing top = ListingOf(root_);
    for (const std::string& file : top.files) expected.push_back(Path(file));
    for (const std::string& dir : top.dirs) {
        for (const std::string& file : ListingOf(Path(dir)).files) {
            expected.push_back(Path(dir + "/" + file));
        }
        expected.push_back(Path(dir + "/u/v.txt"));
    }

    Walk walk;
    walk.Run(root_, QStringLiteral("*"));
    EXPECT_EQ(walk.lines.lines, expected);
}

// A full binary tree, three levels below the start: every directory holds
// "<n>.txt" (10 bytes), the leaves also "<n>.leaf".
class WalkerStopTest : public WalkerTest,
                       public testing::WithParamInterface<std::tuple<const char*, int, int>> {
  protected:
    void SetUp() override {
        WalkerTest::SetUp();
        BuildLevel("", "root", 0);
    }

    // `dir` is empty for the start directory, else ends in "/".
    void BuildLevel(const std::string& dir, const std::string& id, int depth) {
        MakeFile(dir + id + ".txt", 10);
        if (depth == 3) {
            MakeFile(dir + id + ".leaf", 10);
            return;
        }
        for (const char* child : {"0", "1"}) {
            const std::string childId = (depth == 0 ? std::string("d") : id) + child;
            MakeDir(dir + childId);
            BuildLevel(dir + childId + "/", childId, depth + 1);
        }
    }
};

// Stop set while directory number k (in walk order) is entered: it adds
// nothing, and each remaining sibling of every directory on its path is entered
// once more and left at once. A directory without a matching file is left
// right after its listing, before it descends.
TEST_P(WalkerStopTest, UnwindsThroughRemainingSiblingsAddingNothing) {
    const auto [mask, stopAt, expectedEntered] = GetParam();

    Walk full;
    full.Run(root_, QString::fromLatin1(mask));
    ASSERT_EQ(full.entered, 15);

    Walk stopped;
    stopped.onEnter = [&stopped, stopAt = stopAt] {
        if (stopped.entered == stopAt + 1) stopped.stop = true;
    };
    stopped.Run(root_, QString::fromLatin1(mask));

    const std::size_t kept = full.linesWhenEntered[static_cast<std::size_t>(stopAt)];
    EXPECT_EQ(stopped.lines.lines,
              std::vector<std::string>(full.lines.lines.begin(),
                                       full.lines.lines.begin() + static_cast<long>(kept)));
    EXPECT_EQ(stopped.fileCount, static_cast<std::int64_t>(kept));
    EXPECT_EQ(stopped.byteTotal, static_cast<std::int64_t>(kept) * 10);
    EXPECT_EQ(stopped.entered, expectedEntered);
    EXPECT_EQ(stopped.lines.ends, 1);
}

// Walk order of the tree: 0 start; 1 A; 2 AA; 3 AAA; 4 AAB; 5 AB; 6 ABA; 7 ABB;
// 8 B; 9 BA; 10 BAA; 11 BAB; 12 BB; 13 BBA; 14 BBB (A/B: first/second listed).
INSTANTIATE_TEST_SUITE_P(
    Cases, WalkerStopTest,
    testing::Values(std::make_tuple("*.txt", 0, 1), std::make_tuple("*.txt", 1, 3),
                    std::make_tuple("*.txt", 3, 7), std::make_tuple("*.txt", 8, 9),
                    std::make_tuple("*.txt", 10, 13), std::make_tuple("*.txt", 14, 15),
                    std::make_tuple("*.leaf", 1, 3), std::make_tuple("*.leaf", 2, 5),
                    std::make_tuple("*.leaf", 4, 7), std::make_tuple("*.leaf", 9, 11)));

// The flag is read before every file, not only when a directory is entered.
TEST_F(WalkerTest, StopBetweenFilesEndsTheDirectoryAtOnce) {
    for (const char* file : {"a.txt", "b.txt", "c.txt"}) MakeFile(file, 1);
    MakeDir("sub");
    MakeFile("sub/d.txt", 1);

    Walk walk;
    walk.lines.onAppend = [&walk](const std::string&) {
        if (walk.lines.lines.size() == 2) walk.stop = true;
    };
    walk.Run(root_, QStringLiteral("*.txt"));
    EXPECT_EQ(walk.lines.lines.size(), 2U);
    EXPECT_EQ(walk.fileCount, 2);
    EXPECT_EQ(walk.entered, 1);  // the subdirectory pass was skipped
}

// Links are entries of their own: listed when they match, never descended, so
// a cycle of links ends and a dangling link is just a name.
TEST_F(WalkerTest, LinksAreListedNeverFollowed) {
    MakeFile("a.txt", 3);
    MakeDir("sub");
    MakeLink("..", "sub/up");
    MakeLink(".", "loop");
    MakeLink("nowhere", "dangling");
    MakeLink("a.txt", "alias.txt");

    Walk walk;
    walk.Run(root_, QStringLiteral("*"));
    EXPECT_EQ(Sorted(walk.lines.lines), Sorted({Path("a.txt"), Path("alias.txt"), Path("dangling"),
                                                Path("loop"), Path("sub/up")}));
    EXPECT_EQ(walk.entered, 2);
    std::int64_t sizes = 0;
    for (const std::string& line : walk.lines.lines) {
        sizes += DateiLaenge(QByteArray::fromStdString(line));
    }
    EXPECT_EQ(walk.byteTotal, sizes);
}

// A name that is not UTF-8 keeps its bytes, so its size is found.
TEST_F(WalkerTest, NameThatIsNotUtf8IsFoundAndSized) {
    MakeDir("sub");
    MakeFile("sub/a\xFF.txt", 5);

    Walk walk;
    walk.Run(root_, QStringLiteral("a?.TXT"));
    EXPECT_EQ(walk.lines.lines, std::vector<std::string>{Path("sub/a\xFF.txt")});
    EXPECT_EQ(walk.byteTotal, 5);
}

// The walk goes relative to open directories: a file whose full path is longer
// than PATH_MAX is still found and sized.
TEST_F(WalkerTest, PathsLongerThanPathMaxAreWalked) {
    // Built and removed through open directories: no path call reaches that deep.
    const std::string longName(250, 'n');
    std::vector<UniqueFd> chain;
    chain.emplace_back(::open(root_.c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(chain.back().valid());
    for (int level = 0; level < 20; ++level) {
        ASSERT_EQ(::mkdirat(chain.back().get(), longName.c_str(), 0755), 0);
        chain.emplace_back(::openat(chain.back().get(), longName.c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_TRUE(chain.back().valid());
    }
    {
        const UniqueFd file(::openat(chain.back().get(), "deep.txt", O_WRONLY | O_CREAT, 0644));
        ASSERT_EQ(::write(file.get(), "abc", 3), 3);
    }

    Walk walk;
    walk.Run(root_, QStringLiteral("deep.txt"));
    ASSERT_EQ(walk.lines.lines.size(), 1U);
    EXPECT_GT(walk.lines.lines[0].size(), static_cast<std::size_t>(PATH_MAX));
    EXPECT_EQ(walk.byteTotal, 3);

    ::unlinkat(chain.back().get(), "deep.txt", 0);
    while (chain.size() > 1) {
        chain.pop_back();
        ::unlinkat(chain.back().get(), longName.c_str(), AT_REMOVEDIR);
    }
}

// Directories that vanish after their parent was listed, before they are
// read: the walk goes on without them. One helper thread reads in walk order,
// so the second subdirectory's read is the moment between.
TEST_F(WalkerTest, VanishingDirectoriesAreSkipped) {
    for (const char* dir : {"p", "q", "r"}) {
        MakeDir(dir);
        MakeFile(std::string(dir) + "/f.txt", 4);
    }
    MakeFile("kept.txt", 6);
    const Listing top = ListingOf(root_);
    ASSERT_EQ(top.dirs.size(), 3U);

    Walk walk;
    walk.readAhead.threads = 1;
    walk.readAhead.beforeRead = [&](const std::string& name) {
        if (name != top.dirs[1]) return;
        for (const std::string& dir : {top.dirs[1], top.dirs[2]}) {
            std::filesystem::remove_all(Path(dir));
        }
    };
    walk.Run(root_, QStringLiteral("*.txt"));

    EXPECT_EQ(walk.lines.lines,
              (std::vector<std::string>{Path("kept.txt"), Path(top.dirs[0] + "/f.txt")}));
    EXPECT_EQ(walk.entered, 4);
    EXPECT_EQ(walk.byteTotal, 10);
    EXPECT_EQ(walk.fileCount, 2);
}

// A directory the user may not read is skipped without a word and its
// siblings are still walked. Root reads everything, so the walk runs in a
// child process that has given up its privileges.
TEST_F(WalkerTest, UnreadableDirectoryIsSkippedSiblingsStillWalked) {
    for (const char* dir : {"a", "b", "c"}) {
        MakeDir(dir);
        MakeFile(std::string(dir) + "/f.txt", 1);
    }
    ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Path("b").c_str(), 0311), 0);  // enter, but not list

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(2);
        }
        Walk walk;
        walk.Run(root_, QStringLiteral("*.txt"));
        std::string report = std::to_string(walk.entered) + "\n";
        for (const std::string& line : walk.lines.lines) report += line + "\n";
        const bool written = ::write(pipeFds[1], report.data(), report.size()) ==
                             static_cast<ssize_t>(report.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, got);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(Path("b").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = report.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(report.substr(start, end - start));
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "4");  // b was entered, then could not be listed
    lines.erase(lines.begin());
    EXPECT_EQ(Sorted(lines), Sorted({Path("a/f.txt"), Path("c/f.txt")}));
}

// Update mode ends and every directory is closed also when the window's
// callback throws in the middle of a deep walk.
TEST_F(WalkerTest, CallbackErrorEndsUpdateModeAndClosesEveryDirectory) {
    MakeDir("a");
    MakeDir("a/b");
    MakeDir("a/b/c");
    MakeFile("a/b/c/f.txt", 1);
    const int before = OpenDescriptorCount();

    Walk walk;
    walk.onEnter = [&walk] {
        if (walk.entered == 4) throw std::runtime_error("handler failed");
    };
    EXPECT_THROW(walk.Run(root_, QStringLiteral("*")), std::runtime_error);
    EXPECT_EQ(walk.lines.ends, 1);
    EXPECT_FALSE(walk.lines.inUpdate);
    // A helper thread may still be closing what its last read opened.
    for (int wait = 0; wait < 500 && OpenDescriptorCount() != before; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

}  // namespace
