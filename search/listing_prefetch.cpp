#include "listing_prefetch.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <tuple>

#include "platform/path_at.h"
#include "root_directory.h"

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

constexpr auto kWaitSlice = std::chrono::milliseconds(10);

// Depth-first preorder, the order in which the walk enters directories. Nodes
// in the queue are never ancestors of one another.
struct PreorderLess {
    bool operator()(const DirNode* a, const DirNode* b) const {
        while (a->depth > b->depth) a = a->parent;
        while (b->depth > a->depth) b = b->parent;
        if (a == b) return false;
        while (a->parent != b->parent) {
            a = a->parent;
            b = b->parent;
        }
        return a->index < b->index;
    }
};

// A directory between the nearest open ancestor and the one to open from:
// opened again by name, it must still be the directory that was read.
struct Hop {
    std::string name;
    bool identified = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// What a helper brings back from one directory, besides the listing.
struct ReadResult {
    DirListing listing;
    std::string subdirs;  // names, each followed by a NUL byte
    UniqueFd dir;
    UniqueFd reopenedParent;
    bool identified = false;
    dev_t device = 0;
    ino_t inode = 0;
};

// A directory being read, across all walks of the process: the identity of
// the parent it is opened from and its name there; the start directory by
// its path (device and inode 0).
struct ReadKey {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
    bool operator<(const ReadKey& other) const {
        return std::tie(device, inode, name) < std::tie(other.device, other.inode, other.name);
    }
};

}  // namespace

// Reads in flight, process-wide. A directory that does not answer (a hung
// mount) holds the helper reading it in the kernel until it answers; a later
// walk that comes to the same directory parks its node here instead of
// losing another thread and its handles to the same read, and queues it
// again once that read has returned.
class ReadsInFlight {
  public:
    struct Parked {
        std::weak_ptr<ListingPrefetch::Shared> walk;
        DirNode* node;
    };

    // Never destroyed: a helper stuck in a read may return while the
    // process's static objects are being destroyed at exit.
    static ReadsInFlight& Instance() {
        static auto* reads = new ReadsInFlight;
        return *reads;
    }

    // True when the caller is to read `key` now; false when `node` was
    // parked behind a read of it already in flight.
    bool Begin(const ReadKey& key, const std::shared_ptr<ListingPrefetch::Shared>& walk,
               DirNode& node) {
        const std::lock_guard lock(mutex_);
        const auto [entry, first] = reads_.try_emplace(key);
        if (!first) entry->second.push_back({walk, &node});
        return first;
    }

    // The read of `key` has returned: what was parked behind it.
    std::vector<Parked> End(const ReadKey& key) {
        const std::lock_guard lock(mutex_);
        const auto entry = reads_.find(key);
        if (entry == reads_.end()) return {};
        std::vector<Parked> parked = std::move(entry->second);
        reads_.erase(entry);
        return parked;
    }

  private:
    std::mutex mutex_;
    std::map<ReadKey, std::vector<Parked>> reads_;
};

struct ListingPrefetch::Shared {
    Shared(const MaskMatcher& matcher, bool withSubdirs, const ReadAheadLimits& limits,
           BeforeRead beforeRead)
        : matcher(matcher),
          withSubdirs(withSubdirs),
          limits(limits),
          beforeRead(std::move(beforeRead)) {}

    ~Shared() {
        // Iteratively: a deep tree would exhaust the stack in the nodes'
        // own destructors.
        std::vector<std::unique_ptr<DirNode>> doomed;
        doomed.push_back(std::move(start));
        while (!doomed.empty()) {
            std::unique_ptr<DirNode> node = std::move(doomed.back());
            doomed.pop_back();
            for (auto& child : node->children) doomed.push_back(std::move(child));
        }
    }

    static void Serve(const std::shared_ptr<Shared>& self);
    // A node parked behind another walk's read goes back into the queue.
    void Unpark(DirNode& node);

    // The next node to read, or nullptr; the lock is held.
    DirNode* Next();
    // Where to open the children of `parent` from: its handle, or that of
    // its nearest open ancestor and the hops down to it. The lock is held.
    std::shared_ptr<const UniqueFd> Locate(const DirNode* parent, std::vector<Hop>& hops) const;
    ReadResult Read(const DirNode& node, int from, const std::vector<Hop>& hops) const;
    // Files the result into the tree; the lock is held. Handles no longer
    // needed are moved to `release`, to be closed after the lock is given up.
    void Publish(DirNode& node, ReadResult& result,
                 std::vector<std::shared_ptr<const UniqueFd>>& release);
    void KeepHandle(DirNode& node, UniqueFd fd);
    // Wakes as many idle helpers as there are `nodes` newly to read, and no
    // more: on a warm cache a helper woken for nothing costs more processor
    // time than the read it would have made. The lock is held.
    void WakeHelpers(std::size_t nodes);

    const MaskMatcher matcher;
    const bool withSubdirs;
    const ReadAheadLimits limits;
    const BeforeRead beforeRead;

    std::mutex mutex;
    std::condition_variable work;         // helpers: a node to read, or the end
    std::condition_variable listingRead;  // the walk: the node it waits for
    bool cancelled = false;
    std::unique_ptr<DirNode> start;
    std::set<DirNode*, PreorderLess> queue;
    DirNode* awaited = nullptr;  // the walk waits for it
    std::size_t listingsAhead = 0;
    std::size_t bytesAhead = 0;
    std::size_t handlesKept = 0;
    // Helpers waiting for work and not yet woken; may count one too many
    // after a spurious wake-up, never too few.
    std::size_t idleHelpers = 0;
};

void ListingPrefetch::Shared::WakeHelpers(std::size_t nodes) {
    for (; nodes > 0 && idleHelpers > 0; --nodes) {
        --idleHelpers;
        work.notify_one();
    }
}

DirNode* ListingPrefetch::Shared::Next() {
    if (awaited != nullptr && awaited->state == DirNode::State::Queued) {
        queue.erase(awaited);
        return awaited;
    }
    if (queue.empty() || listingsAhead >= limits.listings || bytesAhead >= limits.bytes) {
        return nullptr;
    }
    DirNode* node = *queue.begin();
    queue.erase(queue.begin());
    return node;
}

std::shared_ptr<const UniqueFd> ListingPrefetch::Shared::Locate(const DirNode* parent,
                                                                std::vector<Hop>& hops) const {
    const DirNode* open = parent;
    while (!open->handle) open = open->parent;  // the start's handle stays
    for (const DirNode* node = parent; node != open; node = node->parent) {
        hops.push_back({node->name, node->identified, node->device, node->inode});
    }
    return open->handle;
}

ReadResult ListingPrefetch::Shared::Read(const DirNode& node, int from,
                                         const std::vector<Hop>& hops) const {
    ReadResult result;
    // `hops` runs upwards from the parent.
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        UniqueFd next(::openat(from, hop->name.c_str(), kDirectoryFlags | O_NOFOLLOW));
        struct stat status {};
        if (!hop->identified || !next.valid() || ::fstat(next.get(), &status) != 0 ||
            status.st_dev != hop->device || status.st_ino != hop->inode) {
            return result;
        }
        result.reopenedParent = std::move(next);
        from = result.reopenedParent.get();
    }

    if (beforeRead) beforeRead(node.name);
    if (node.parent == nullptr) {
        // The start by its path, which may be longer than PATH_MAX (a folder
        // the walk found below another start): reached stretch by stretch.
        const PathAt start(QByteArray::fromStdString(node.name));
        if (start.ok()) result.dir = UniqueFd(::openat(start.dir(), start.name(), kDirectoryFlags));
    } else {
        result.dir = UniqueFd(::openat(from, node.name.c_str(), kDirectoryFlags | O_NOFOLLOW));
    }
    if (!result.dir.valid()) return result;
    // The root directory, by any name, searches nothing: asked here, where a
    // start directory that does not answer holds a helper, not the walk.
    if (node.parent == nullptr && IsRootDirectory(result.dir.get())) {
        result.dir = UniqueFd();
        return result;
    }
    const int dirFd = result.dir.get();
    result.listing.opened = true;

    ReadDirectory(dirFd, matcher, withSubdirs, result.listing, result.subdirs);
    // Only a directory with subdirectories can be on the way to a directory
    // opened again by name: only then is it worth a system call to know it.
    struct stat status {};
    if (!result.subdirs.empty() && ::fstat(dirFd, &status) == 0) {
        result.identified = true;
        result.device = status.st_dev;
        result.inode = status.st_ino;
    }
    return result;
}

void ListingPrefetch::Shared::KeepHandle(DirNode& node, UniqueFd fd) {
    node.handle = std::make_shared<const UniqueFd>(std::move(fd));
    ++handlesKept;
}

void ListingPrefetch::Shared::Publish(DirNode& node, ReadResult& result,
                                      std::vector<std::shared_ptr<const UniqueFd>>& release) {
    DirNode* parent = node.parent;
    if (parent != nullptr) {
        ++parent->childrenRead;
        const bool allRead = parent->childrenRead == parent->children.size();
        if (result.reopenedParent.valid() && !parent->handle && !allRead &&
            handlesKept < limits.handles) {
            KeepHandle(*parent, std::move(result.reopenedParent));
        }
        if (allRead && parent->handle && parent->parent != nullptr) {
            release.push_back(std::move(parent->handle));
            --handlesKept;
        }
    }

    node.identified = result.identified;
    node.device = result.device;
    node.inode = result.inode;
    const char* names = result.subdirs.data();
    for (std::size_t pos = 0, index = 0; pos < result.subdirs.size(); ++index) {
        auto child = std::make_unique<DirNode>();
        child->parent = &node;
        child->name.assign(names + pos);
        child->depth = node.depth + 1;
        child->index = index;
        pos += child->name.size() + 1;
        queue.insert(child.get());
        node.children.push_back(std::move(child));
    }
    // The start's handle stays for the whole walk: every reopening begins
    // there at the latest.
    if (result.dir.valid() &&
        (parent == nullptr || (!node.children.empty() && handlesKept < limits.handles))) {
        KeepHandle(node, std::move(result.dir));
    }
    // This helper takes one of the new nodes itself.
    if (node.children.size() > 1) WakeHelpers(node.children.size() - 1);

    node.listing = std::move(result.listing);
    node.listingBytes = node.listing.files.size() +
                        node.listing.sizes.size() * sizeof(std::int64_t) + result.subdirs.size();
    bytesAhead += node.listingBytes;
    node.state = DirNode::State::Read;
    if (awaited == &node) listingRead.notify_one();
}

void ListingPrefetch::Shared::Unpark(DirNode& node) {
    // The lock is held; after a cancel the node may be gone with its parent.
    if (cancelled || node.state != DirNode::State::Parked) return;
    node.state = DirNode::State::Queued;
    queue.insert(&node);
    WakeHelpers(1);
}

void ListingPrefetch::Shared::Serve(const std::shared_ptr<Shared>& self) {
    Shared& shared = *self;
    ReadsInFlight& inFlight = ReadsInFlight::Instance();
    std::unique_lock lock(shared.mutex);
    for (;;) {
        if (shared.cancelled) return;
        DirNode* node = shared.Next();
        if (node == nullptr) {
            ++shared.idleHelpers;
            shared.work.wait(lock);
            continue;
        }
        ReadKey key;
        if (node->parent == nullptr) {
            key.name = node->name;
        } else {
            key = {node->parent->device, node->parent->inode, node->name};
        }
        // A parent that could not be identified gives no key: read anyway.
        const bool keyed = node->parent == nullptr || node->parent->identified;
        if (keyed && !inFlight.Begin(key, self, *node)) {
            node->state = DirNode::State::Parked;
            continue;
        }
        node->state = DirNode::State::Reading;
        ++shared.listingsAhead;
        std::vector<Hop> hops;
        std::shared_ptr<const UniqueFd> from =
            node->parent == nullptr ? nullptr : shared.Locate(node->parent, hops);
        lock.unlock();

        ReadResult result = shared.Read(*node, from ? from->get() : AT_FDCWD, hops);
        from.reset();
        if (keyed) {
            for (const ReadsInFlight::Parked& parked : inFlight.End(key)) {
                const std::shared_ptr<Shared> walk = parked.walk.lock();
                if (!walk) continue;
                const std::lock_guard parkedLock(walk->mutex);
                walk->Unpark(*parked.node);
            }
        }
        std::vector<std::shared_ptr<const UniqueFd>> release;

        lock.lock();
        // After the end of the walk the listing is not wanted any more; the
        // node itself is still there, the tree being owned by `self`.
        if (!shared.cancelled) shared.Publish(*node, result, release);
        // Handles are closed without the lock: a close may wait for the
        // file system.
        if (!release.empty() || result.dir.valid() || result.reopenedParent.valid()) {
            lock.unlock();
            release.clear();
            result = ReadResult();
            lock.lock();
        }
    }
}

ListingPrefetch::ListingPrefetch(const std::string& startPath, const MaskMatcher& matcher,
                                 bool withSubdirs, const ReadAheadLimits& limits,
                                 BeforeRead beforeRead)
    : shared_(std::make_shared<Shared>(matcher, withSubdirs, limits, std::move(beforeRead))) {
    shared_->start = std::make_unique<DirNode>();
    shared_->start->name = startPath;
    shared_->queue.insert(shared_->start.get());
    const int threads = std::max(1, shared_->limits.threads);
    for (int i = 0; i < threads; ++i) {
        try {
            std::thread([self = shared_] { Shared::Serve(self); }).detach();
        } catch (const std::system_error&) {
            // Fewer helpers only read less in parallel; none cannot walk.
            if (i > 0) break;
            Cancel();
            throw;
        }
    }
}

ListingPrefetch::~ListingPrefetch() { Cancel(); }

DirNode& ListingPrefetch::Start() { return *shared_->start; }

const DirListing* ListingPrefetch::Take(DirNode& node, const std::function<void()>& whileWaiting,
                                        const bool& stop) {
    Shared& shared = *shared_;
    std::unique_lock lock(shared.mutex);
    // Once cancelled, nothing more is read.
    if (shared.cancelled) return nullptr;
    if (node.state != DirNode::State::Read) {
        shared.awaited = &node;
        // Any helper takes the awaited node first.
        if (node.state == DirNode::State::Queued) shared.WakeHelpers(1);
        auto lastRun = std::chrono::steady_clock::now();
        while (node.state != DirNode::State::Read) {
            shared.listingRead.wait_for(lock, kWaitSlice);
            if (node.state == DirNode::State::Read || !whileWaiting) continue;
            const auto now = std::chrono::steady_clock::now();
            if (now - lastRun < kWaitSlice) continue;
            lock.unlock();
            whileWaiting();
            lastRun = std::chrono::steady_clock::now();
            lock.lock();
            if (stop) {
                shared.awaited = nullptr;
                return nullptr;
            }
        }
        shared.awaited = nullptr;
    }
    node.state = DirNode::State::Taken;
    const bool atBound =
        shared.listingsAhead >= shared.limits.listings || shared.bytesAhead >= shared.limits.bytes;
    --shared.listingsAhead;
    shared.bytesAhead -= node.listingBytes;
    if (atBound) shared.WakeHelpers(1);
    return &node.listing;
}

void ListingPrefetch::Walked(DirNode& node) {
    std::vector<std::unique_ptr<DirNode>> children;
    {
        const std::lock_guard lock(shared_->mutex);
        // After a cancel, helpers may still be reading below `node`.
        if (shared_->cancelled) return;
        children.swap(node.children);
        for (const auto& child : children) {
            if (child->handle) --shared_->handlesKept;
        }
    }
}

void ListingPrefetch::Cancel() {
    std::vector<std::shared_ptr<const UniqueFd>> release;
    {
        const std::lock_guard lock(shared_->mutex);
        if (shared_->cancelled) return;
        shared_->cancelled = true;
        shared_->queue.clear();
        std::vector<DirNode*> nodes{shared_->start.get()};
        while (!nodes.empty()) {
            DirNode* node = nodes.back();
            nodes.pop_back();
            if (node->handle) release.push_back(std::move(node->handle));
            for (const auto& child : node->children) nodes.push_back(child.get());
        }
        shared_->handlesKept = 0;
    }
    shared_->work.notify_all();
}
