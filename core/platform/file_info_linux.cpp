/*
 * Turns stat and statx results into attribute bits, counted sizes and times. The functions that
 * take a path refuse an empty one or one with a NUL inside, then let PathAt open the directories a
 * long path needs and query its name relative to its directory. The PathAt object has to outlive
 * that query, as it owns both the descriptor and the name.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/file_info.h"
#include "platform/path_at.h"

namespace file_info {
namespace {

// The last component of a path, trailing slashes ignored ("a/.b/" -> ".b").
std::string_view LastComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // For "/" the slash is at 0 and the result is empty, which FromStat takes as not hidden.
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A path with a NUL byte inside would be cut short by the system call and
// name a different entry.
bool UsablePath(const QByteArray& path) { return !path.isEmpty() && !path.contains('\0'); }

// Never null, as SetStatxCall puts the system's call in place of nullptr; ReadTimes relies on
// that.
StatxCall statxCall = &::statx;

// Nanoseconds count forward even before 1970: -1 s and 500000000 ns give -1000 + 500 = -500 ms.
QDateTime FromTimestamp(const struct statx_timestamp& stamp) {
    return QDateTime::fromMSecsSinceEpoch(stamp.tv_sec * 1000 + stamp.tv_nsec / 1000000, Qt::UTC);
}

QDateTime FromTimespec(const struct timespec& stamp) {
    return QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1000000, Qt::UTC);
}

}  // namespace

Entry FromStat(const struct stat& status, std::string_view name) {
    Entry entry;
    entry.size = status.st_size;
    if ((status.st_mode & S_IWUSR) == 0) entry.attributes |= kReadOnly;
    if (!name.empty() && name.front() == '.') entry.attributes |= kHidden;
    if (S_ISDIR(status.st_mode)) {
        entry.attributes |= kDirectory;
    } else if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
        // A symbolic link gets neither this bit nor the directory bit, so CountedSize counts its
        // target text's length unless its name begins with a dot.
        entry.attributes |= kSystem;
    }
    return entry;
}

std::optional<Entry> LookUp(const QByteArray& path) {
    if (!UsablePath(path)) return std::nullopt;
    const PathAt at(path);
    if (!at.ok()) return std::nullopt;
    return LookUpAt(at.dir(), at.name());
}

std::optional<Entry> LookUpAt(int dirfd, const char* name) {
    struct stat status {};
    if (name == nullptr || ::fstatat(dirfd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return FromStat(status, LastComponent(name));
}

std::int64_t CountedSize(const Entry& entry) {
    constexpr std::uint32_t passedOver = kHidden | kSystem | kVolumeLabel | kDirectory;
    return (entry.attributes & passedOver) != 0 ? 0 : entry.size;
}

Times TimesFromStatx(const struct statx& status) {
    Times times;
    const bool unset = status.stx_btime.tv_sec == 0 && status.stx_btime.tv_nsec == 0;
    if ((status.stx_mask & STATX_BTIME) != 0 && !unset) {
        times.created = FromTimestamp(status.stx_btime);
    }
    times.modified = FromTimestamp(status.stx_mtime);
    times.accessed = FromTimestamp(status.stx_atime);
    return times;
}

std::optional<Times> ReadTimes(const QByteArray& path) {
    if (!UsablePath(path)) return std::nullopt;
    const PathAt at(path);
    if (!at.ok()) return std::nullopt;
    struct statx extended {};
    if (statxCall(at.dir(), at.name(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME | STATX_ATIME,
                  &extended) == 0) {
        return TimesFromStatx(extended);
    }
    // Only a missing statx leads to the fallback; other errors, such as ENOENT, end the lookup
    // here.
    if (errno != ENOSYS) return std::nullopt;
    // Kernels or sandboxes without statx: the times lstat knows, no birth time.
    struct stat status {};
    if (::fstatat(at.dir(), at.name(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    Times times;
    times.modified = FromTimespec(status.st_mtim);
    times.accessed = FromTimespec(status.st_atim);
    return times;
}

bool Exists(const QByteArray& path) {
    if (!UsablePath(path)) return false;
    const PathAt at(path);
    struct stat status {};
    // Without AT_SYMLINK_NOFOLLOW the last link is followed, so a dangling link does not exist
    // here although LookUp finds it.
    return at.ok() && ::fstatat(at.dir(), at.name(), &status, 0) == 0;
}

StatxCall SetStatxCall(StatxCall call) {
    return std::exchange(statxCall, call != nullptr ? call : &::statx);
}

}  // namespace file_info
