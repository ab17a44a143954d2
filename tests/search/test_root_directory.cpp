// A search of the root directory searches nothing. The rule used to compare
// the text with "/", so "//", "/.", "/tmp/.." or a link to "/" walked the whole
// file system (with subdirectories) instead.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <ostream>
#include <string>

#include "root_directory.h"
#include "walker.h"

namespace {

class CountingLines : public ResultLines {
  public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Clear() override { count = 0; }
    void Append(std::string_view) override { ++count; }
    int count = 0;
};

struct StartCase {
    const char* name;
    std::string dir;  // "@" stands for the fixture's temporary directory
    bool isRoot;
};

void PrintTo(const StartCase& start, std::ostream* out) { *out << start.dir; }

class RootSpellings : public testing::TestWithParam<StartCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        const std::string base = QFile::encodeName(temp.path()).toStdString();
        ASSERT_EQ(::symlink("/", (base + "/root-link").c_str()), 0);
        ASSERT_EQ(::symlink("/nowhere-at-all", (base + "/dangling").c_str()), 0);
    }

    std::string Dir() const {
        std::string dir = GetParam().dir;
        if (dir.starts_with('@')) {
            dir.replace(0, 1, QFile::encodeName(temp.path()).toStdString());
        }
        return dir;
    }

    QTemporaryDir temp;
};

// The walk is stopped at the second directory it enters, so a wrong answer
// costs the root's listing (its links, such as /bin on merged-usr systems,
// match "*") rather than a walk of the whole file system.
TEST_P(RootSpellings, EveryNameOfTheRootSearchesNothing) {
    const std::string dir = Dir();
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_EQ(fd >= 0 && IsRootDirectory(fd), GetParam().isRoot);
    if (fd >= 0) ::close(fd);

    CountingLines lines;
    std::int64_t files = 0;
    std::uint64_t bytes = 0;
    bool stop = false;
    int entered = 0;
    WalkTargets targets{lines, files, bytes, stop, [&] { stop = ++entered > 1; }, {}};
    WalkDirectoryTree(
        {QFile::decodeName(QByteArray::fromStdString(dir)), QStringLiteral("*"), true, false},
        targets);
    // The root adds nothing: a name that is the root by its text alone is
    // not entered, another is entered once and its listing refused. Any
    // other directory is entered; after the stop every other directory's
    // subdirectories are still entered and left at once.
    if (GetParam().isRoot) {
        EXPECT_LE(entered, 1) << dir;
        EXPECT_EQ(entered == 0, NamesRootByItsText(QByteArray::fromStdString(dir))) << dir;
    } else {
        EXPECT_GE(entered, 1) << dir;
    }
    // The fixture's directory holds two links that match.
    const bool fixture = dir.starts_with(QFile::encodeName(temp.path()).toStdString()) &&
                         GetParam().name != std::string("UpFromADirectory") &&
                         GetParam().name != std::string("DanglingLink");
    if (GetParam().isRoot) {
        EXPECT_EQ(lines.count, 0) << dir;
    } else if (fixture) {
        EXPECT_EQ(lines.count, 2) << dir;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RootSpellings,
    testing::Values(StartCase{"Slash", "/", true}, StartCase{"DoubleSlash", "//", true},
                    StartCase{"TripleSlash", "///", true}, StartCase{"SlashDot", "/.", true},
                    StartCase{"SlashDotSlash", "/./", true}, StartCase{"SlashDotDot", "/..", true},
                    StartCase{"UpToTheTop", "/tmp/..", true},
                    StartCase{"LinkToTheRoot", "@/root-link", true},
                    StartCase{"LinkToTheRootWithSlash", "@/root-link/", true},
                    StartCase{"OrdinaryDirectory", "@", false},
                    StartCase{"OrdinaryDirectoryDotted", "@/.", false},
                    StartCase{"UpFromADirectory", "@/..", false},
                    StartCase{"DanglingLink", "@/dangling", false},
                    StartCase{"Missing", "/no/such/directory", false}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
