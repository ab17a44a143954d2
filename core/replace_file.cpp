#include "replace_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/regular_file.h"
#include "platform/unique_fd.h"

namespace {

ReplaceStepHook& StepHook() {
    static ReplaceStepHook hook;
    return hook;
}

// Announces a step to the test hook; the errno value the hook injects, or 0.
int Step(const char* name) { return StepHook() ? StepHook()(name) : 0; }

// The system call of a step, unless the hook fails the step: then -1 with
// the injected errno, as the call itself would fail.
template <typename Call>
auto Sys(const char* step, Call call) -> decltype(call()) {
    if (const int injected = Step(step)) {
        errno = injected;
        return -1;
    }
    return call();
}

[[noreturn]] void Fail(const char* step, int errorNumber = errno) {
    throw std::system_error(errorNumber, std::generic_category(), step);
}

QByteArray ParentDirectory(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray FileName(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

class ReplaceCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "replace_file"; }
    std::string message(int reason) const override {
        const char* kind = nullptr;
        switch (static_cast<ReplaceRefused>(reason)) {
            case ReplaceRefused::Fifo:
                kind = "a named pipe (FIFO)";
                break;
            case ReplaceRefused::CharacterDevice:
                kind = "a character device";
                break;
            case ReplaceRefused::BlockDevice:
                kind = "a block device";
                break;
            case ReplaceRefused::Socket:
                kind = "a socket";
                break;
            case ReplaceRefused::OtherKind:
                kind = "no regular file";
                break;
            case ReplaceRefused::ForeignLink:
                return "It is a symbolic link of another user to a file that user does not own; "
                       "it is not followed for writing.";
        }
        if (kind == nullptr) return "Unknown reason";
        return std::string("It is ") + kind + ", not a regular file; it is left as it is.";
    }
};

// Only a regular file is replaced: a rename would remove a device node or a
// pipe (as root, /dev/null itself) and leave a regular file in its place.
void OnlyRegularFile(mode_t kind) {
    if (S_ISREG(kind)) return;
    if (S_ISDIR(kind)) Fail("rename", EISDIR);  // the system's own "Is a directory"
    ReplaceRefused reason = ReplaceRefused::OtherKind;
    if (S_ISFIFO(kind)) reason = ReplaceRefused::Fifo;
    if (S_ISCHR(kind)) reason = ReplaceRefused::CharacterDevice;
    if (S_ISBLK(kind)) reason = ReplaceRefused::BlockDevice;
    if (S_ISSOCK(kind)) reason = ReplaceRefused::Socket;
    throw std::system_error(make_error_code(reason));
}

// The path a chain of symbolic links finally leads to; the path itself when
// it is no link. The final target need not exist. A link another user could
// have planted to make this process write somewhere else (as root: any file)
// is refused: each link must belong to this process's user or to whoever
// owns the final target, the rule the kernel applies to links in sticky
// directories.
QByteArray LinkTarget(QByteArray path) {
    constexpr int kMaxDepth = 40;  // the kernel's own limit for a path lookup
    std::vector<char> buffer(PATH_MAX);
    std::vector<uid_t> linkOwners;
    for (int depth = 0;; ++depth) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0) {
            if (errno != ENOENT) Fail("lstat");
            break;
        }
        if (!S_ISLNK(info.st_mode)) break;
        const ssize_t length = ::readlink(path.constData(), buffer.data(), buffer.size());
        if (length < 0) Fail("readlink");
        if (static_cast<std::size_t>(length) == buffer.size()) Fail("readlink", ENAMETOOLONG);
        if (depth == kMaxDepth) Fail("readlink", ELOOP);
        linkOwners.push_back(info.st_uid);
        QByteArray target(buffer.data(), length);
        path = target.startsWith('/') ? target : ParentDirectory(path) + '/' + target;
    }
    const uid_t myUid = ::geteuid();
    const bool allOwn = std::all_of(linkOwners.begin(), linkOwners.end(),
                                    [myUid](uid_t owner) { return owner == myUid; });
    if (allOwn) return path;
    struct stat target {};
    if (::stat(path.constData(), &target) != 0 &&
        (errno != ENOENT || ::stat(ParentDirectory(path).constData(), &target) != 0)) {
        Fail("stat");
    }
    for (const uid_t owner : linkOwners) {
        if (owner != myUid && owner != target.st_uid) {
            throw std::system_error(make_error_code(ReplaceRefused::ForeignLink));
        }
    }
    return path;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A name for the new file beside the target until the rename: hidden, and
// plainly this program's, ".<name>.kelmora-<random, base 36>". The target's
// name is shortened where the whole would pass the longest name allowed.
QByteArray TempName(const QByteArray& target) {
    constexpr qsizetype kRest = 1 + 9 + 13;  // ".", ".kelmora-", 64 bits in base 36
    return '.' + target.left(NAME_MAX - kRest) + ".kelmora-" +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

// The errors of an open with O_TMPFILE on a file system (or kernel) that
// makes no unnamed files.
bool MakesNoUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// How a replace ended, when it did not fail.
enum class Outcome {
    Replaced,
    NoUnnamedFiles,  // the folder makes no unnamed files: again, with a named one
    InPlace,         // no new file can be made here, or not with the old owner
};

// The new file, from its creation to the rename over the target. It is made
// without a name where the file system allows (O_TMPFILE): a writer killed
// before naming it leaves nothing, and the name exists only from the link to
// the rename. Elsewhere it is made under its name at once. Whatever name it
// got and did not pass on is removed on every other way out; nothing else
// is ever removed.
class NewFile {
  public:
    NewFile(int folder, bool unnamed) : folder_(folder), unnamed_(unnamed) {}
    ~NewFile() {
        // Removed only while the name still holds this file: whatever another
        // process may have put there since is not this run's to remove.
        struct stat opened {};
        struct stat named {};
        if (!name_.isEmpty() && ::fstat(fd_.get(), &opened) == 0 &&
            ::fstatat(folder_, name_.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(opened, named)) {
            ::unlinkat(folder_, name_.constData(), 0);
        }
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // The errno value of the failed creation; 0 once the file is open.
    int Open(const QByteArray& target) {
        if (unnamed_) {
            fd_ = UniqueFd(Sys("open unnamed", [&] {
                return ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            }));
            return fd_.valid() ? 0 : errno;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray name = TempName(target);
            fd_ = UniqueFd(Sys("open named", [&] {
                return ::openat(folder_, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            }));
            if (fd_.valid()) {
                name_ = std::move(name);
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }

    int fd() const { return fd_.get(); }

    // Names an unnamed file (a named one has its name): through its
    // descriptor where the process may (CAP_DAC_READ_SEARCH; ENOENT without
    // it), else through /proc. False where neither works (no /proc mounted).
    bool GiveName(const QByteArray& target) {
        if (!unnamed_) return true;
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd_.get());
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray name = TempName(target);
            const int result = Sys("name", [&] {
                const int direct =
                    ::linkat(fd_.get(), "", folder_, name.constData(), AT_EMPTY_PATH);
                if (direct == 0 || errno != ENOENT) return direct;
                return ::linkat(AT_FDCWD, proc.constData(), folder_, name.constData(),
                                AT_SYMLINK_FOLLOW);
            });
            if (result == 0) {
                name_ = std::move(name);
                return true;
            }
            if (errno == ENOENT) return false;
            if (errno != EEXIST) Fail("link");
        }
        Fail("link", EEXIST);
    }

    void RenameOver(const QByteArray& target) {
        if (Sys("rename", [&] {
                return ::renameat(folder_, name_.constData(), folder_, target.constData());
            }) != 0) {
            Fail("rename");
        }
        name_.clear();
    }

  private:
    int folder_;
    bool unnamed_;
    UniqueFd fd_;
    QByteArray name_;  // while it has a name of its own
};

void WriteWhole(int fd, const QByteArray& content) {
    if (const int injected = Step("write")) Fail("write", injected);
    const char* rest = content.constData();
    qsizetype remaining = content.size();
    while (remaining > 0) {
        const ssize_t written = ::write(fd, rest, static_cast<std::size_t>(remaining));
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail("write");
        }
        rest += written;
        remaining -= written;
    }
}

// Makes the rename itself durable; a failure here no longer endangers the
// content, so it is not reported.
void SyncFolder(int folder) {
    const UniqueFd readable(Sys(
        "sync folder", [&] { return ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    if (readable.valid()) ::fsync(readable.get());
}

// One replace of the file `name` in `folder` by a new file, `old` being the
// file there where there is one.
Outcome ReplaceByNewFile(int folder, const QByteArray& name, const struct stat* old,
                         const QByteArray& content, bool unnamed) {
    NewFile file(folder, unnamed);
    if (const int error = file.Open(name)) {
        if (unnamed && MakesNoUnnamedFiles(error)) return Outcome::NoUnnamedFiles;
        // No file can be made in this folder (not this user's to write, an
        // immutable folder), but the old file may still be writable. A
        // read-only file system fails here as it would in place.
        if (old != nullptr && (error == EACCES || error == EPERM)) return Outcome::InPlace;
        Fail("open", error);
    }
    // Owner and group first: a change of owner clears set-id bits. Only root
    // may give a file away, and others only to a group of theirs; a file
    // that would change hands is written in place instead.
    if (Sys("set owner", [&] {
            return old == nullptr ? 0 : ::fchown(file.fd(), old->st_uid, old->st_gid);
        }) != 0) {
        if (old == nullptr) Fail("fchown");
        return Outcome::InPlace;
    }
    if (old != nullptr && ::fchmod(file.fd(), old->st_mode & 07777) != 0) Fail("fchmod");
    WriteWhole(file.fd(), content);
    if (Sys("sync", [&] { return ::fsync(file.fd()); }) != 0) Fail("fsync");
    if (!file.GiveName(name)) return Outcome::NoUnnamedFiles;
    file.RenameOver(name);
    SyncFolder(folder);
    return Outcome::Replaced;
}

// Where no new file can take the old one's place: the old file is
// overwritten in place. Room for the whole new content is reserved before
// the first byte changes, so a full disk fails with the old content intact.
void WriteInPlace(const QByteArray& target, const struct stat& existing,
                  const QByteArray& content) {
    if (const int injected = Step("open in place")) Fail("open", injected);
    const regular_file::Opened remaining =
        regular_file::Open(AT_FDCWD, target.constData(), {.access = O_WRONLY, .followLink = false});
    if (remaining.error != 0) Fail("open", remaining.error);
    // Swapped for something else since it was examined: not written.
    if (!SameFile(remaining.status, existing)) Fail("open", EAGAIN);
    OnlyRegularFile(remaining.status.st_mode);
    const int placeFile = remaining.fd.get();
    // The size stays while room is reserved: a writer killed before its
    // first byte leaves the old content as it was, without a zero tail. A
    // reservation that keeps the size is not held to the file size limit,
    // so that limit is checked here.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(content.size()) > limit.rlim_cur) {
        Fail("write", EFBIG);
    }
    if (Sys("reserve room",
            [&] {
                return ::fallocate(placeFile, FALLOC_FL_KEEP_SIZE, 0,
                                   std::max<off_t>(content.size(), 1));
            }) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        Fail("fallocate");
    }
    if (const int injected = Step("write in place")) Fail("write", injected);
    for (qsizetype written = 0; written < content.size();) {
        const ssize_t n = ::pwrite(placeFile, content.constData() + written,
                                   static_cast<std::size_t>(content.size() - written),
                                   static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("write");
        written += n;
    }
    if (Sys("truncate",
            [&] { return ::ftruncate(placeFile, static_cast<off_t>(content.size())); }) != 0) {
        Fail("ftruncate");
    }
    if (Sys("sync in place", [&] { return ::fsync(placeFile); }) != 0) Fail("fsync");
}

}  // namespace

std::error_code make_error_code(ReplaceRefused reason) {
    static const ReplaceCategory category;
    return {static_cast<int>(reason), category};
}

void ReplaceFile(const QString& fileName, const QByteArray& content) {
    const QByteArray target = LinkTarget(QFile::encodeName(fileName));
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (!exists && errno != ENOENT) Fail("stat");
    if (exists) OnlyRegularFile(existing.st_mode);
    // A rename would replace a write-protected file as long as the directory
    // is writable; a protected settings file is left alone instead.
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) {
        Fail("access");
    }
    // Every step below names the file relative to its folder, opened once.
    const UniqueFd folder(
        ::open(ParentDirectory(target).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) Fail("open");
    const QByteArray name = FileName(target);
    const struct stat* old = exists ? &existing : nullptr;
    Outcome outcome = ReplaceByNewFile(folder.get(), name, old, content, true);
    if (outcome == Outcome::NoUnnamedFiles) {
        outcome = ReplaceByNewFile(folder.get(), name, old, content, false);
    }
    if (outcome == Outcome::InPlace) WriteInPlace(target, existing, content);
}

ReplaceStepHook SetReplaceStepHook(ReplaceStepHook hook) {
    return std::exchange(StepHook(), std::move(hook));
}
