// File sizes as a search counts them, the attribute bits behind them, and the
// file times of the information pane; links are never followed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "datei_laenge.h"
#include "pe_builder.h"
#include "platform/file_info.h"
#include "platform/unique_fd.h"

namespace {

using namespace file_info;

class EntryFixture : public ::testing::Test {
  protected:
    QByteArray Path(const char* name) const { return QFile::encodeName(dir_.filePath(name)); }

    void MakeFile(const char* name, const QByteArray& content, mode_t mode = 0644) {
        ASSERT_TRUE(pe_builder::WriteFile(dir_.filePath(name), content));
        ASSERT_EQ(::chmod(Path(name).constData(), mode), 0);
    }

    void MakeLink(const char* target, const char* name) {
        ASSERT_EQ(::symlink(target, Path(name).constData()), 0);
    }

    QTemporaryDir dir_;
};

struct EntryCase {
    const char* what;
    const char* name;  // looked up, relative to the fixture directory
    std::optional<std::uint32_t> attributes;
    std::int64_t counted;  // what DateiLaenge gives
};

// One directory holding every kind of entry; each case is checked through
// the path form and the open-directory form, which must agree.
TEST_F(EntryFixture, SizesAndAttributeBits) {
    MakeFile("plain.bin", "12345");
    MakeFile("readonly.txt", "abc", 0444);
    MakeFile(".hidden", "1234567");
    MakeFile("sparse.img", {});
    ASSERT_EQ(::truncate(Path("sparse.img").constData(), 5'000'000'000), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(".config"));
    MakeLink("sparse.img", "link-to-file");  // 10 bytes of target text
    MakeLink("sub", "link-to-dir");          // 3
    MakeLink(".hidden", "link-to-hidden");   // 7
    MakeLink("nowhere/at/all", "dangling");  // 14
    MakeLink("x", ".dotlink");
    ASSERT_EQ(::mkfifo(Path("fifo").constData(), 0644), 0);

    const EntryCase cases[] = {
        {"regular file", "plain.bin", 0u, 5},
        {"read-only file counts", "readonly.txt", kReadOnly, 3},
        {"5 GB sparse file", "sparse.img", 0u, 5'000'000'000},
        {"dot-file is hidden", ".hidden", kHidden, 0},
        {"directory", "sub", kDirectory, 0},
        {"dot-directory", ".config", kHidden | kDirectory, 0},
        {"trailing slash names the directory", ".config/", kHidden | kDirectory, 0},
        {"link to a file is sized as a link", "link-to-file", 0u, 10},
        {"link to a directory is no directory", "link-to-dir", 0u, 3},
        {"link to a hidden file is not hidden", "link-to-hidden", 0u, 7},
        {"dangling link", "dangling", 0u, 14},
        {"dot-link", ".dotlink", kHidden, 0},
        {"FIFO is a system entry", "fifo", kSystem, 0},
        {"missing path", "missing", std::nullopt, 0},
        {"missing parent", "missing/plain.bin", std::nullopt, 0},
        {"a file is no directory", "plain.bin/", std::nullopt, 0},
    };

    const UniqueFd dirfd(
        ::open(QFile::encodeName(dir_.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(dirfd.valid());
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto entry = LookUp(Path(c.name));
        ASSERT_EQ(entry.has_value(), c.attributes.has_value());
        if (entry) {
            EXPECT_EQ(entry->attributes, *c.attributes);
        }
        EXPECT_EQ(DateiLaenge(Path(c.name)), c.counted);
        EXPECT_EQ(FileLengthAt(dirfd.get(), c.name), c.counted);
        const auto relative = LookUpAt(dirfd.get(), c.name);
        ASSERT_EQ(relative.has_value(), entry.has_value());
        if (relative) {
            EXPECT_EQ(relative->attributes, entry->attributes);
        }
    }
}

// A character device is a system entry as a FIFO is.
TEST_F(EntryFixture, DevicesAreSystemEntries) {
    const auto null = LookUp("/dev/null");
    ASSERT_TRUE(null);
    EXPECT_EQ(null->attributes & kSystem, kSystem);
    EXPECT_EQ(DateiLaenge("/dev/null"), 0);
}

// A NUL byte inside the path would cut it short at the system call and size
// a different entry: "plain.bin\0junk" must not be taken for "plain.bin".
TEST_F(EntryFixture, PathWithNulByteIsNotFound) {
    MakeFile("plain.bin", "12345");
    const QByteArray path = Path("plain.bin") + QByteArray("\0junk", 5);
    EXPECT_FALSE(LookUp(path));
    EXPECT_EQ(DateiLaenge(path), 0);
    EXPECT_FALSE(ReadTimes(path));
    EXPECT_EQ(DateiLaenge({}), 0);
}

void SetTimes(const QByteArray& path, timespec accessed, timespec modified) {
    const timespec times[2] = {accessed, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

QDateTime Utc(qint64 msecs) { return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC); }

TEST_F(EntryFixture, TimesOfTheEntryItself) {
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    MakeFile("target", "x");
    MakeLink("target", "link");
    SetTimes(Path("target"), {1'000'000'000, 0}, {1'000'000'100, 0});
    SetTimes(Path("link"), {1'300'000'000, 250'000'000}, {1'200'000'000, 999'999'999});

    const auto times = ReadTimes(Path("link"));
    ASSERT_TRUE(times);
    EXPECT_EQ(times->accessed, Utc(1'300'000'000'250));
    EXPECT_EQ(times->modified, Utc(1'200'000'000'999));
    // The birth time, where the file system reports one, is when the link was
    // made, not a time set afterwards.
    if (times->created) {
        EXPECT_GE(times->created->toMSecsSinceEpoch(), before - 2000);
        EXPECT_LE(times->created->toMSecsSinceEpoch(), QDateTime::currentMSecsSinceEpoch() + 2000);
    }
    EXPECT_FALSE(ReadTimes(Path("missing")));
}

// Without STATX_BTIME in the returned mask the birth time is absent, whatever
// the field holds, and no other time takes its place.
TEST(TimesFromStatxTest, BirthTimeOnlyWhenReported) {
    struct statx status {};
    status.stx_mask = STATX_MTIME | STATX_ATIME;
    status.stx_btime = {1'500'000'000, 0, 0};
    status.stx_mtime = {1'600'000'000, 0, 0};
    status.stx_atime = {-1, 500'000'000, 0};  // before 1970
    Times times = TimesFromStatx(status);
    EXPECT_FALSE(times.created);
    EXPECT_EQ(times.modified, Utc(1'600'000'000'000));
    EXPECT_EQ(times.accessed, Utc(-500));

    status.stx_mask |= STATX_BTIME;
    times = TimesFromStatx(status);
    ASSERT_TRUE(times.created);
    EXPECT_EQ(*times.created, Utc(1'500'000'000'000));
}

// Some file systems answer statx with STATX_BTIME set and a birth time of
// 0 s 0 ns for every file; that is no birth time, not 1 January 1970. Any
// other value, one nanosecond or one second off, is a real time.
TEST(TimesFromStatxTest, BirthTimeOfExactlyZeroIsNone) {
    struct statx status {};
    status.stx_mask = STATX_BTIME | STATX_MTIME | STATX_ATIME;
    status.stx_btime = {0, 0, 0};
    EXPECT_FALSE(TimesFromStatx(status).created);

    for (const statx_timestamp stamp : {statx_timestamp{0, 1, 0}, statx_timestamp{-1, 0, 0}}) {
        status.stx_btime = stamp;
        const Times times = TimesFromStatx(status);
        ASSERT_TRUE(times.created) << stamp.tv_sec << " s " << stamp.tv_nsec << " ns";
        EXPECT_EQ(*times.created, Utc(stamp.tv_sec * 1000));
    }
}

}  // namespace
