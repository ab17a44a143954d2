// Following a path one name at a time must reach the place the kernel reaches
// in one call, or fail as it fails: the mount of every lookup is told from
// where the walk stands, so a walk that took a path's text for its place
// would ask a mount that does not answer on another mount's helper (the
// fault was a link to a hung share, and a share spelled with "//", counted
// to the root file system).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <climits>

#include "deep_directory.h"
#include "platform/path_walk.h"

namespace {

struct Walked {
    QByteArray real;
    int error;
};

Walked WalkAll(const QByteArray& path) {
    PathWalk walk(path);
    for (int steps = 0; !walk.Done() && steps < 10000; ++steps) walk.Step();
    return {walk.Real(), walk.Error()};
}

TEST(PathWalkTest, TidyPathDropsEmptyAndDotNamesButKeepsDotDot) {
    const struct {
        const char* path;
        const char* tidy;
    } cases[] = {
        {"/", "/"},           {"//a//b/", "/a/b"}, {"/a/./b/.", "/a/b"},
        {"a/../b", "a/../b"}, {"./", "."},         {"", "."},
    };
    for (const auto& row : cases) EXPECT_EQ(TidyPath(row.path), row.tidy) << row.path;
}

TEST(PathWalkTest, ReachesWhereTheKernelGoesAndFailsAsItFails) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // realpath: the temporary folder may itself lie behind a link.
    char real[PATH_MAX];
    ASSERT_NE(::realpath(QFile::encodeName(dir.path()).constData(), real), nullptr);
    const QByteArray base(real);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sub/deeper")));
    const auto link = [&](const char* target, const char* name) {
        ASSERT_EQ(::symlink(target, (base + '/' + name).constData()), 0) << name;
    };
    link("sub/deeper", "rel");
    link((base + "/sub").constData(), "abs");
    link("rel", "chain");
    link("b", "a");
    link("a", "b");
    link("nowhere", "dangling");
    link("..", "up");
    link("name\nwith newline \xff", "odd");
    ASSERT_EQ(::mkdir((base + "/name\nwith newline \xff").constData(), 0700), 0);

    const struct {
        QByteArray path;
        QByteArray real;
        int error;
    } cases[] = {
        {base + "//sub/./deeper/", base + "/sub/deeper", 0},
        {base + "/rel", base + "/sub/deeper", 0},
        {base + "/abs/deeper", base + "/sub/deeper", 0},
        {base + "/chain/..", base + "/sub", 0},  // ".." of the link's target
        {base + "/up/" + base.mid(base.lastIndexOf('/') + 1) + "/sub", base + "/sub", 0},
        {base + "/odd", base + "/name\nwith newline \xff", 0},
        {base + "/a/x", base, ELOOP},
        {base + "/a", base, ELOOP},
        {base + "/dangling", base, ENOENT},
        {base + "/sub/missing/x", base + "/sub", ENOENT},
        {base + "/rel/../../rel/x", base + "/sub/deeper", ENOENT},
    };
    for (const auto& row : cases) {
        const Walked walked = WalkAll(row.path);
        EXPECT_EQ(walked.real, row.real) << row.path.constData();
        EXPECT_EQ(walked.error, row.error) << row.path.constData();
    }
    // QTemporaryDir removes by text, which a name that is not UTF-8 is not.
    ::rmdir((base + "/name\nwith newline \xff").constData());
}

// A path longer than PATH_MAX, which no single call takes, is walked all the
// same: every step takes one name.
TEST(PathWalkTest, WalksAPathLongerThanAnyCallTakes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    char real[PATH_MAX];
    ASSERT_NE(::realpath(QFile::encodeName(dir.path()).constData(), real), nullptr);
    const test_support::DeepDirectory deep(real);
    ASSERT_TRUE(deep.Ok());
    const Walked walked = WalkAll(deep.Path());
    EXPECT_EQ(walked.error, 0);
    EXPECT_EQ(walked.real, deep.Path());
}

}  // namespace
