#include "walker.h"

#include "byte_total.h"
#include "datei_laenge.h"
#include "mask_match.h"
#include "platform/unique_fd.h"
#include "root_directory.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One read takes the whole listing of any directory of ordinary size, so a
// directory costs open, two reads (the second reports the end) and close.
constexpr std::size_t kListingBufferBytes = std::size_t{256} * 1024;

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Directories of the current path kept open besides the start directory.
constexpr std::size_t kOpenLevels = 64;

// Keeps the lines in update mode for exactly the lifetime of the walk, also
// when the callback throws.
class UpdateMode {
  public:
    explicit UpdateMode(ResultLines& lines) : lines_(lines) { lines_.BeginUpdate(); }
    ~UpdateMode() { lines_.EndUpdate(); }
    UpdateMode(const UpdateMode&) = delete;
    UpdateMode& operator=(const UpdateMode&) = delete;

  private:
    ResultLines& lines_;
};

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Only for file systems whose listing does not give the entry type. A link is
// not a directory here, whatever it points to.
bool IsDirectoryAt(int dirFd, const char* name) {
    struct stat status {};
    return ::fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

// Walks relative to open directories, so no path is handed to the kernel but
// the start directory's: paths longer than PATH_MAX below it still work.
// Only the start directory and the deepest kOpenLevels levels of the current
// path stay open, so a tree deeper than the open-file limit (often 1024) is
// walked all the same: a level closed on the way down is opened again from
// the nearest open level above it when its next subdirectory is due, and
// must still be the directory that was listed.
//
// Each directory is read once. Its matching non-directories are taken while
// the listing is read; its subdirectories' names are kept (per level, so the
// levels below can reuse their own buffers) and walked after the listing
// ends. That gives the same lines, in the same order, as a file pass followed
// by a subdirectory pass, and the stop tests fall at the same points.
class TreeWalker {
  public:
    TreeWalker(const WalkRequest& request, WalkTargets& targets)
        : matcher_(request.mask),
          targets_(targets),
          withSubdirs_(request.withSubdirs),
          listing_(std::make_unique_for_overwrite<char[]>(kListingBufferBytes)) {}

    // `startDir` ends in "/". The start directory may itself be a link.
    void Walk(std::string startDir) {
        path_ = std::move(startDir);
        EnterDirectory(path_.c_str(), 0);
    }

  private:
    // One directory of the current path: how it was reached from the level
    // above and, once it has been closed, which directory that was.
    struct Level {
        UniqueFd fd;
        std::string name;
        bool identified = false;
        dev_t device = 0;
        ino_t inode = 0;
    };

    // `path_` already names the directory. The window's turn comes first, also
    // for a directory that then cannot be opened.
    void EnterDirectory(const char* name, std::size_t depth) {
        if (targets_.onDirectoryEntered) targets_.onDirectoryEntered();
        const int parentFd = depth == 0 ? AT_FDCWD : LevelFd(depth - 1);
        if (parentFd == -1) return;
        UniqueFd dir(::openat(parentFd, name, kDirectoryFlags | (depth == 0 ? 0 : O_NOFOLLOW)));
        if (!dir.valid()) return;
        if (levels_.size() <= depth) levels_.resize(depth + 1);
        Level& level = levels_[depth];
        level.fd = std::move(dir);
        level.name.assign(name);  // reuses the level's buffer
        level.identified = false;
        if (depth > kOpenLevels) CloseLevel(depth - kOpenLevels);
        Scan(levels_[depth].fd.get(), depth);
        levels_[depth].fd = UniqueFd();
    }

    // Closes a level high up the current path. Which directory it is, is
    // noted only now, from the open descriptor: a system call for the few
    // levels ever closed this way instead of one for every directory.
    void CloseLevel(std::size_t depth) {
        Level& level = levels_[depth];
        struct stat status {};
        level.identified = ::fstat(level.fd.get(), &status) == 0;
        level.device = status.st_dev;
        level.inode = status.st_ino;
        level.fd = UniqueFd();
    }

    // The open directory of level `depth` of the current path, opened again
    // if it was closed; -1 when it is gone or no longer the same directory.
    int LevelFd(std::size_t depth) {
        if (levels_[depth].fd.valid()) return levels_[depth].fd.get();
        std::size_t open = depth;
        while (!levels_[open].fd.valid()) --open;  // level 0 stays open
        UniqueFd reopened;
        for (std::size_t level = open + 1; level <= depth; ++level) {
            const int from = level == open + 1 ? levels_[open].fd.get() : reopened.get();
            UniqueFd next(
                ::openat(from, levels_[level].name.c_str(), kDirectoryFlags | O_NOFOLLOW));
            struct stat status {};
            if (!levels_[level].identified || !next.valid() || ::fstat(next.get(), &status) != 0 ||
                status.st_dev != levels_[level].device || status.st_ino != levels_[level].inode) {
                return -1;
            }
            reopened = std::move(next);
        }
        levels_[depth].fd = std::move(reopened);
        return levels_[depth].fd.get();
    }

    void Scan(int dirFd, std::size_t depth) {
        if (subdirNames_.size() <= depth) subdirNames_.emplace_back();
        std::string& subdirs = subdirNames_[depth];
        subdirs.clear();

        for (;;) {
            // A read error (the directory removed meanwhile) ends the listing
            // like its end; what was read so far counts.
            const ssize_t filled = ::getdents64(dirFd, listing_.get(), kListingBufferBytes);
            if (filled <= 0) break;
            for (ssize_t pos = 0; pos < filled;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(listing_.get() + pos);
                pos += entry->d_reclen;
                const char* name = entry->d_name;
                if (IsDotOrDotDot(name)) continue;
                const std::string_view nameView(name);

                bool directory = entry->d_type == DT_DIR;
                bool matches = false;
                if (!directory) {
                    matches = matcher_.Matches(nameView);
                    if (entry->d_type == DT_UNKNOWN && (matches || withSubdirs_)) {
                        directory = IsDirectoryAt(dirFd, name);
                    }
                }
                if (directory) {
                    if (withSubdirs_) subdirs.append(name, nameView.size() + 1);
                    continue;
                }
                if (!matches) continue;
                if (targets_.stop) return;
                AddResult(dirFd, nameView);
            }
        }

        if (!withSubdirs_ || targets_.stop) return;
        const std::size_t pathLength = path_.size();
        // `subdirs` lives in a deque, so it stays put while deeper levels add
        // their own buffers.
        for (std::size_t pos = 0; pos < subdirs.size();) {
            const char* name = subdirs.data() + pos;
            const std::size_t length = std::strlen(name);
            path_.append(name, length).push_back('/');
            EnterDirectory(name, depth + 1);
            path_.resize(pathLength);
            pos += length + 1;
        }
    }

    void AddResult(int dirFd, std::string_view name) {
        const std::size_t pathLength = path_.size();
        path_.append(name);
        targets_.lines.Append(path_);
        path_.resize(pathLength);
        ++targets_.fileCount;
        AddFileSize(targets_.byteTotal, DateiLaengeAt(dirFd, name.data()));
    }

    const MaskMatcher matcher_;
    WalkTargets& targets_;
    const bool withSubdirs_;
    // Shared by all levels: a listing is read to its end before the walk
    // descends.
    const std::unique_ptr<char[]> listing_;
    // The path of the directory being walked, ending in "/"; entries are
    // appended and cut off again.
    std::string path_;
    // Per level: the subdirectory names of the directory at that depth, each
    // followed by a NUL byte.
    std::deque<std::string> subdirNames_;
    // The directories of the current path, index = depth.
    std::vector<Level> levels_;
};

}  // namespace

void WalkDirectoryTree(const WalkRequest& request, WalkTargets& targets) {
    const UpdateMode updateMode(targets.lines);
    if (request.clearFirst) targets.lines.Clear();
    if (request.dir.isEmpty()) return;

    const QByteArray startDir = QFile::encodeName(request.dir);
    // A NUL byte would cut the path short and name another directory.
    if (startDir.contains('\0') || NamesRootDirectory(startDir)) return;
    std::string start = startDir.toStdString();
    if (start.back() != '/') start.push_back('/');
    TreeWalker(request, targets).Walk(std::move(start));
}
