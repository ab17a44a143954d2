#include "walker.h"

#include "datei_laenge.h"
#include "mask_match.h"
#include "platform/unique_fd.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace {

// One read takes the whole listing of any directory of ordinary size, so a
// directory costs open, two reads (the second reports the end) and close.
constexpr std::size_t kListingBufferBytes = std::size_t{256} * 1024;

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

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
// the start directory's: paths longer than PATH_MAX below it still work. At
// most one directory per level of the current path is open.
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
        EnterDirectory(AT_FDCWD, path_.c_str(), 0, 0);
    }

  private:
    // `path_` already names the directory. The window's turn comes first, also
    // for a directory that then cannot be opened.
    void EnterDirectory(int parentFd, const char* name, int extraFlags, std::size_t depth) {
        if (targets_.onDirectoryEntered) targets_.onDirectoryEntered();
        const UniqueFd dir(::openat(parentFd, name, kDirectoryFlags | extraFlags));
        if (!dir.valid()) return;
        Scan(dir.get(), depth);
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
            EnterDirectory(dirFd, name, O_NOFOLLOW, depth + 1);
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
        targets_.byteTotal += DateiLaengeAt(dirFd, name.data());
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
};

}  // namespace

void WalkDirectoryTree(const WalkRequest& request, WalkTargets& targets) {
    const UpdateMode updateMode(targets.lines);
    if (request.clearFirst) targets.lines.Clear();
    if (request.dir.isEmpty() || request.dir == QLatin1String("/")) return;

    const QByteArray startDir = QFile::encodeName(request.dir);
    // A NUL byte would cut the path short and name another directory.
    if (startDir.contains('\0')) return;
    std::string start = startDir.toStdString();
    if (start.back() != '/') start.push_back('/');
    TreeWalker(request, targets).Walk(std::move(start));
}
