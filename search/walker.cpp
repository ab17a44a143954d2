#include "walker.h"

#include <QFile>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "byte_total.h"
#include "listing_prefetch.h"
#include "mask_match.h"
#include "root_directory.h"

namespace {

// Events run at least this often while the walk waits or works through a
// long listing; a little below the 20 ms promised, for the events' own time.
constexpr auto kEventInterval = std::chrono::milliseconds(10);

// Files looked at between two looks at the clock in a long listing.
constexpr std::size_t kFilesPerClockCheck = 256;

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

// The walk's own order and rules over listings that helper threads read
// ahead: this thread never opens or reads a directory. Each directory's
// matching non-directories come first, in listing order, then each
// subdirectory in listing order, walked completely before the next. The
// levels of the current path are an explicit stack, not the call stack, so
// the depth of a tree is limited by memory alone.
class TreeWalker {
  public:
    TreeWalker(const WalkRequest& request, WalkTargets& targets)
        : matcher_(request.mask), targets_(targets), withSubdirs_(request.withSubdirs) {}

    // `startDir` ends in "/". The start directory may itself be a link.
    void Walk(std::string startDir) {
        ListingPrefetch prefetch(startDir, matcher_, withSubdirs_, targets_.readAhead,
                                 targets_.readAhead.beforeRead);
        path_ = std::move(startDir);
        DirNode& start = prefetch.Start();
        if (!EnterDirectory(prefetch, start)) return;
        levels_.push_back({&start, 0, path_.size()});
        while (!levels_.empty()) {
            Level& level = levels_.back();
            if (level.nextChild == level.node->children.size()) {
                prefetch.Walked(*level.node);
                levels_.pop_back();
                continue;
            }
            DirNode& child = *level.node->children[level.nextChild++];
            path_.resize(level.pathLength);
            path_.append(child.name).push_back('/');
            if (EnterDirectory(prefetch, child)) levels_.push_back({&child, 0, path_.size()});
        }
    }

  private:
    // One directory of the current path whose subdirectories are being walked.
    struct Level {
        DirNode* node;
        std::size_t nextChild;
        std::size_t pathLength;  // of `path_` for this directory
    };

    // `path_` already names the directory. The window's turn comes first, also
    // for a directory that then cannot be opened. True when its
    // subdirectories are to be walked.
    bool EnterDirectory(ListingPrefetch& prefetch, DirNode& node) {
        if (targets_.onDirectoryEntered) targets_.onDirectoryEntered();
        lastEvents_ = Clock::now();
        // Entered after a stop: left at once, as it would be at its first
        // matching entry or after its listing.
        if (targets_.stop) return Stopped(prefetch);
        const DirListing* listing = prefetch.Take(node, targets_.whileWaiting, targets_.stop);
        if (listing == nullptr) return Stopped(prefetch);
        const std::size_t pathLength = path_.size();
        const char* names = listing->files.data();
        std::size_t pos = 0;
        for (std::size_t file = 0; file < listing->sizes.size(); ++file) {
            if (file % kFilesPerClockCheck == kFilesPerClockCheck - 1) LetEventsRunWhenDue();
            if (targets_.stop) return Stopped(prefetch);
            const std::string_view name(names + pos);
            pos += name.size() + 1;
            path_.append(name);
            targets_.lines.Append(path_);
            path_.resize(pathLength);
            ++targets_.fileCount;
            AddFileSize(targets_.byteTotal, listing->sizes[file]);
        }
        if (targets_.stop) return Stopped(prefetch);
        return withSubdirs_ && !node.children.empty();
    }

    // Nothing more is read once the walk has seen a stop, even should the
    // flag be cleared again: the walk only unwinds from here.
    static bool Stopped(ListingPrefetch& prefetch) {
        prefetch.Cancel();
        return false;
    }

    void LetEventsRunWhenDue() {
        if (!targets_.whileWaiting || Clock::now() - lastEvents_ < kEventInterval) return;
        targets_.whileWaiting();
        lastEvents_ = Clock::now();
    }

    using Clock = std::chrono::steady_clock;

    const MaskMatcher matcher_;
    WalkTargets& targets_;
    const bool withSubdirs_;
    // The path of the directory being walked, ending in "/"; entries are
    // appended and cut off again.
    std::string path_;
    std::vector<Level> levels_;
    Clock::time_point lastEvents_;
};

}  // namespace

void WalkDirectoryTree(const WalkRequest& request, WalkTargets& targets) {
    const UpdateMode updateMode(targets.lines);
    if (request.clearFirst) targets.lines.Clear();
    const QByteArray startDir =
        request.nativeDir.isEmpty() ? QFile::encodeName(request.dir) : request.nativeDir;
    if (startDir.isEmpty()) return;
    // A NUL byte would cut the path short and name another directory. Whether
    // another spelling names the root is asked where its listing is read
    // (listing_prefetch.h), as that may wait for the file system.
    if (startDir.contains('\0') || NamesRootByItsText(startDir)) return;
    std::string start = startDir.toStdString();
    if (start.back() != '/') start.push_back('/');
    TreeWalker(request, targets).Walk(std::move(start));
}
