// The crash-safe replace that both the settings file and the saved result
// lists go through: what it refuses to replace, which links it follows, the
// leftovers of killed writers it removes, and whose file the result is.
// Cases with other users run as root (as CI does) and drop to nobody in a
// child where the writer must be unprivileged.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "replace_file.h"

namespace {

using test_support::kNobody;
using test_support::RunInChild;

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The error ReplaceFile ends with; an empty code when it succeeds.
std::error_code ReplaceError(const QString& path, const QByteArray& content) {
    try {
        ReplaceFile(path, content);
    } catch (const std::system_error& error) {
        return error.code();
    }
    return {};
}

const QByteArray kOld = "old content\n";
const QByteArray kNew = "new content that is longer\n";

// What a folder holds, name by name in byte order, each with what it holds:
// "old" or "new" content, "empty", or its size. The random part of a
// temporary name shows as "…".
std::string Holds(const QString& folder) {
    static const QRegularExpression random(QStringLiteral("(\\.tmp-|\\.kelmora-)[0-9a-z]+$"));
    QStringList held;
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    for (const QString& name : names) {
        const QByteArray content = Read(folder + QLatin1Char('/') + name);
        const QString what = content == kOld   ? QStringLiteral("old")
                             : content == kNew ? QStringLiteral("new")
                             : content.isEmpty()
                                 ? QStringLiteral("empty")
                                 : QString::number(content.size()) + QStringLiteral(" bytes");
        held << QString(name).replace(random, QStringLiteral("\\1…")) + QStringLiteral(": ") + what;
    }
    return held.join(QStringLiteral("; ")).toStdString();
}

class ReplaceFileTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Other users (nobody) must reach the folders below.
        ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QByteArray Native(const QString& name) const { return QFile::encodeName(Path(name)); }
    struct stat LStat(const QString& name) const {
        struct stat info {};
        ::lstat(Native(name).constData(), &info);
        return info;
    }
    QStringList Entries(const QString& sub = {}) const {
        return QDir(sub.isEmpty() ? dir_.path() : Path(sub))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }

    QTemporaryDir dir_;
};

// Save list as… onto a named pipe (after "Replace?") left a regular file in
// its place; as root onto /dev/null it would have removed the system's
// device. Anything but a regular file is refused, named, and stays.
TEST_F(ReplaceFileTest, NoRegularFileIsRefusedNamedAndStays) {
    struct Case {
        const char* name;
        std::function<bool(const QByteArray&)> make;
        mode_t type;
        ReplaceRefused reason;
        const char* named;
    };
    const std::vector<Case> cases = {
        {"pipe", [](const QByteArray& p) { return ::mkfifo(p.constData(), 0666) == 0; }, S_IFIFO,
         ReplaceRefused::Fifo, "named pipe"},
        {"device",
         [](const QByteArray& p) {
             return ::mknod(p.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // as /dev/null
         },
         S_IFCHR, ReplaceRefused::CharacterDevice, "character device"},
        {"socket",
         [](const QByteArray& p) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             if (p.size() >= qsizetype(sizeof address.sun_path)) return false;
             std::memcpy(address.sun_path, p.constData(), std::size_t(p.size()));
             const bool bound =
                 ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         },
         S_IFSOCK, ReplaceRefused::Socket, "socket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.make(Native(c.name))) {
            ADD_FAILURE() << "cannot make the " << c.name << " (device nodes need root)";
            continue;
        }
        // Directly and through a link.
        const QString link = QString::fromLatin1(c.name) + "-link";
        ASSERT_EQ(::symlink(c.name, Native(link).constData()), 0);
        for (const QString& target : {QString::fromLatin1(c.name), link}) {
            const std::error_code error = ReplaceError(Path(target), "list\n");
            EXPECT_EQ(error, make_error_code(c.reason)) << error.message();
            EXPECT_NE(error.message().find(c.named), std::string::npos) << error.message();
            EXPECT_EQ(LStat(c.name).st_mode & S_IFMT, c.type);
            EXPECT_TRUE(S_ISLNK(LStat(link).st_mode));
        }
    }
    EXPECT_EQ(Entries().filter("kelmora-"), QStringList()) << "a new file stayed";
}

// As root, a kelmora.ini that another user had made a link to /etc/passwd
// was followed and its target rewritten at start. A link is followed only
// when its owner is the writer or owns the target.
TEST_F(ReplaceFileTest, LinksOfAnotherUserToFilesNotTheirsAreNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of another user need root to make";
    ASSERT_EQ(::mkdir(Native("mine").constData(), 0755), 0);
    ASSERT_EQ(::mkdir(Native("theirs").constData(), 0755), 0);
    ASSERT_EQ(::chown(Native("theirs").constData(), kNobody, kNobody), 0);
    ASSERT_TRUE(Write(Path("mine/file"), "root's\n"));
    ASSERT_TRUE(Write(Path("theirs/file"), "nobody's\n"));
    ASSERT_EQ(::chown(Native("theirs/file").constData(), kNobody, kNobody), 0);
    struct Case {
        const char* link;  // made in "theirs" or "mine" by the user named first
        const char* to;
        uid_t owner;
        bool followed;
        const char* target;  // the file that would be written
    };
    const std::vector<Case> cases = {
        {"theirs/to-root", "../mine/file", kNobody, false, "mine/file"},
        {"theirs/to-own", "file", kNobody, true, "theirs/file"},
        {"mine/to-nobody", "../theirs/file", 0, true, "theirs/file"},
        {"theirs/dangling", "../mine/new", kNobody, false, "mine/new"},
        {"theirs/dangling-own", "new", kNobody, true, "theirs/new"},
        {"mine/via-their-link", "../theirs/to-root", 0, false, "mine/file"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(::symlink(c.to, Native(c.link).constData()), 0);
        ASSERT_EQ(::lchown(Native(c.link).constData(), c.owner, c.owner), 0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const QByteArray before = Read(Path(c.target));
        const std::error_code error = ReplaceError(Path(c.link), "written\n");
        if (c.followed) {
            EXPECT_FALSE(error) << error.message();
            EXPECT_EQ(Read(Path(c.target)), "written\n");
        } else {
            EXPECT_EQ(error, make_error_code(ReplaceRefused::ForeignLink)) << error.message();
            EXPECT_EQ(Read(Path(c.target)), before);
        }
        EXPECT_TRUE(S_ISLNK(LStat(c.link).st_mode));
    }
}

// Every save into a folder deleted the user's files that looked like the
// leftovers of a killed writer ("<name>.tmp-<digits or letters>" beside
// <name>), however they came there. A replace touches the target and
// nothing else of its folder, whatever the names, this program's own hidden
// shape included.
TEST_F(ReplaceFileTest, EveryOtherFileOfTheFolderStays) {
    const QStringList others = {".list.txt.kelmora-3k9x", "list.txt.tmp-3k9x", "list.txt.tmp-0",
                                "other.txt.tmp-draft2"};
    for (const QString& name : others) ASSERT_TRUE(Write(Path(name), name.toUtf8()));
    ASSERT_TRUE(Write(Path("other.txt"), "other\n"));

    ReplaceFile(Path("list.txt"), "list\n");

    EXPECT_EQ(Read(Path("list.txt")), "list\n");
    EXPECT_EQ(Read(Path("other.txt")), "other\n");
    for (const QString& name : others) {
        EXPECT_EQ(Read(Path(name)), name.toUtf8()) << name.toStdString();
    }
    EXPECT_EQ(Entries().size(), others.size() + 2);
}

// A writable file of another user: in a sticky folder the replace failed with
// "Operation not permitted", in the saver's own folder the file silently
// became the saver's; the user's own file in a folder of another failed with
// "Permission denied". Where the owner cannot be kept or no file can be made
// beside it, the file is written in place (same file, same owner); where it
// can, it is replaced.
TEST_F(ReplaceFileTest, FileOfAnotherUserKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of another user need root to make";
    struct Case {
        const char* folder;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t fileOwner;
        bool inPlace;
    };
    const std::vector<Case> cases = {
        {"sticky", 01777, 0, 0, true},
        {"nobodys", 0755, kNobody, 0, true},
        {"nobodys-own", 0755, kNobody, kNobody, false},
        // No file can be made beside it: "Permission denied" stopped the
        // program at start when this was its settings file.
        {"roots-with-nobodys-file", 0755, 0, kNobody, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString file = QString::fromLatin1(c.folder) + "/list.txt";
        ASSERT_EQ(::mkdir(Native(c.folder).constData(), c.folderMode), 0);
        ASSERT_EQ(::chmod(Native(c.folder).constData(), c.folderMode), 0);
        ASSERT_EQ(::chown(Native(c.folder).constData(), c.folderOwner, c.folderOwner), 0);
        ASSERT_TRUE(Write(Path(file), "old content that is longer\n"));
        ASSERT_EQ(::chown(Native(file).constData(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(::chmod(Native(file).constData(), 0666), 0);
        const ino_t before = LStat(file).st_ino;

        const QString path = Path(file);
        const int code = RunInChild(
            [&] {
                const std::error_code error = ReplaceError(path, "new\n");
                if (error) std::fprintf(stderr, "%s\n", error.message().c_str());
                return error ? 1 : 0;
            },
            true);

        EXPECT_EQ(code, 0);
        EXPECT_EQ(Read(Path(file)), "new\n");
        const struct stat after = LStat(file);
        EXPECT_EQ(after.st_uid, c.fileOwner);
        EXPECT_EQ(after.st_gid, c.fileOwner);
        EXPECT_EQ(after.st_mode & 07777, 0666u);
        EXPECT_EQ(after.st_ino == before, c.inPlace);
        EXPECT_EQ(Entries(c.folder), QStringList({"list.txt"}));
    }
}

// Where no file can be written, the write fails and changes nothing: a new
// file in a folder of another user (no in-place write to fall back on), and
// a read-only file system (the fallback to an in-place write is only for a
// folder that refuses this user).
TEST_F(ReplaceFileTest, WhereNothingCanBeWrittenTheWriteFailsAndChangesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for another user's folder and a mount";
    ASSERT_EQ(::mkdir(Native("roots").constData(), 0755), 0);
    const QString missing = Path("roots/new.txt");
    EXPECT_EQ(RunInChild([&] { return ReplaceError(missing, "new\n").value(); }, true), EACCES);
    EXPECT_EQ(Entries("roots"), QStringList());

    ASSERT_EQ(::mkdir(Native("read-only").constData(), 0755), 0);
    if (::mount("tmpfs", Native("read-only").constData(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    const QString file = Path("read-only/list.txt");
    const bool written =
        Write(file, kOld) && ::mount(nullptr, Native("read-only").constData(), nullptr,
                                     MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    const std::error_code error = ReplaceError(file, kNew);
    const QByteArray after = Read(file);
    ::umount2(Native("read-only").constData(), MNT_DETACH);
    ASSERT_TRUE(written);
    EXPECT_EQ(error, std::error_code(EROFS, std::generic_category())) << error.message();
    EXPECT_EQ(after, kOld);
}

// A writer killed (kill -9) at any moment must leave the old or the new
// content under the name and nothing to clean up: killed between steps of
// the replace (the step hook raises SIGKILL just before the step), the
// folder holds the target and, only between naming and renaming the new
// file, one hidden name of this program's. Where the file system makes no
// unnamed files (injected: EOPNOTSUPP), or an unnamed one cannot be named
// (injected: ENOENT, as without /proc), the named new file is there from its
// creation to the rename; where no file can be made in the folder (injected:
// EACCES) the file is written in place.
TEST_F(ReplaceFileTest, KillAtAnyStepLeavesOldOrNewContentAndNothingToClean) {
    enum class Way { Unnamed, Named, NamedAfterUnnamed, InPlace };
    struct Case {
        const char* step;
        Way way;
        const char* holds;
    };
    const std::vector<Case> cases = {
        {"open unnamed", Way::Unnamed, "list.txt: old"},
        {"set owner", Way::Unnamed, "list.txt: old"},
        {"write", Way::Unnamed, "list.txt: old"},
        {"sync", Way::Unnamed, "list.txt: old"},
        {"name", Way::Unnamed, "list.txt: old"},
        {"rename", Way::Unnamed, ".list.txt.kelmora-…: new; list.txt: old"},
        {"sync folder", Way::Unnamed, "list.txt: new"},
        {"open named", Way::Named, "list.txt: old"},
        {"set owner", Way::Named, ".list.txt.kelmora-…: empty; list.txt: old"},
        {"write", Way::Named, ".list.txt.kelmora-…: empty; list.txt: old"},
        {"sync", Way::Named, ".list.txt.kelmora-…: new; list.txt: old"},
        {"rename", Way::Named, ".list.txt.kelmora-…: new; list.txt: old"},
        {"sync folder", Way::Named, "list.txt: new"},
        {"open named", Way::NamedAfterUnnamed, "list.txt: old"},
        {"rename", Way::NamedAfterUnnamed, ".list.txt.kelmora-…: new; list.txt: old"},
        {"sync folder", Way::NamedAfterUnnamed, "list.txt: new"},
        {"open in place", Way::InPlace, "list.txt: old"},
        {"reserve room", Way::InPlace, "list.txt: old"},
        {"write in place", Way::InPlace, "list.txt: old"},
        {"truncate", Way::InPlace, "list.txt: new"},
        {"sync in place", Way::InPlace, "list.txt: new"},
    };
    for (const Case& c : cases) {
        const char* way = c.way == Way::Unnamed             ? "unnamed"
                          : c.way == Way::Named             ? "named"
                          : c.way == Way::NamedAfterUnnamed ? "named after unnamed"
                                                            : "in place";
        const QString folder = QString::fromLatin1(c.step) + QLatin1Char(' ') + QLatin1String(way);
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(QDir().mkpath(Path(folder)));
        ASSERT_TRUE(Write(Path(folder + "/list.txt"), kOld));
        const QString target = Path(folder + "/list.txt");
        const int code = RunInChild([&] {
            SetReplaceStepHook([&c](std::string_view step) {
                if (step == "open unnamed" && c.way == Way::Named) return EOPNOTSUPP;
                if (step == "open unnamed" && c.way == Way::InPlace) return EACCES;
                if (step == "name" && c.way == Way::NamedAfterUnnamed) return ENOENT;
                if (step == c.step) ::raise(SIGKILL);
                return 0;
            });
            ReplaceFile(target, kNew);
            return 0;
        });
        EXPECT_EQ(code, -1) << "the writer was not killed at that step";
        EXPECT_EQ(Holds(Path(folder)), c.holds);
    }
}

}  // namespace
