#pragma once

// Reads directory listings ahead of the walk on helper threads, so that the
// walk, which keeps its order, its stop tests and its callbacks on the calling
// thread, waits for the file system as little as possible and never inside a
// system call.
//
// Components and what they own:
// - DirNode: one directory of the tree, made when its parent's listing has
//   been read. A node owns its children; the start node is owned by the
//   shared state.
// - The shared state (ListingPrefetch::Shared): the tree, the queue of nodes
//   to read (in the order the walk will enter them, depth-first preorder), the
//   counts that bound reading ahead, and the directory handles kept open for
//   the children still to be opened. Owned jointly by the walk and by every
//   helper thread (shared_ptr), so a helper stuck in a system call after the
//   walk has ended keeps only this alive, nothing of the caller's.
// - Helper threads: detached; each takes the earliest node to read, reads it
//   without holding the lock (directory_listing.h sorts its entries),
//   publishes the listing and takes the next. They
//   end when the walk has ended and their read in flight has returned.
// - Reads in flight (listing_prefetch.cpp): process-wide, so that a directory
//   whose read has not returned is not read again by a later walk's helper;
//   that walk's node waits, parked, for the read in flight to return. A hung
//   directory costs one thread and its handles however often it is searched.
// - ListingPrefetch: the walk's side. Its destructor cancels: no further read
//   starts, every kept handle is released, reads in flight are dropped when
//   they return.

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "directory_listing.h"
#include "mask_match.h"
#include "platform/unique_fd.h"
#include "walker.h"

struct DirNode {
    // Fixed when the node is made.
    DirNode* parent = nullptr;
    std::string name;       // within the parent; the start directory: its path
    std::size_t depth = 0;  // levels below the start directory
    std::size_t index = 0;  // position among the parent's subdirectories

    // Guarded by the shared state's lock until the walk has taken the
    // listing. From then on `listing` and `children` are the walk's: helpers
    // only read `children.size()`, under the lock.
    // Parked: another walk's read of the same directory is still in flight
    // (a hung mount); queued again when it returns.
    enum class State { Queued, Parked, Reading, Read, Taken } state = State::Queued;
    DirListing listing;
    std::size_t listingBytes = 0;
    std::vector<std::unique_ptr<DirNode>> children;  // in listing order
    std::size_t childrenRead = 0;
    std::shared_ptr<const UniqueFd> handle;  // kept while children are to be opened
    bool identified = false;                 // device and inode known
    dev_t device = 0;
    ino_t inode = 0;
};

class ListingPrefetch {
  public:
    // `startPath` ends in "/". Starts the helper threads, the first of which
    // reads the start directory; each runs `beforeRead`, if given, right
    // before it opens a directory.
    ListingPrefetch(const std::string& startPath, const MaskMatcher& matcher, bool withSubdirs,
                    const ReadAheadLimits& limits, BeforeRead beforeRead);
    ~ListingPrefetch();
    ListingPrefetch(const ListingPrefetch&) = delete;
    ListingPrefetch& operator=(const ListingPrefetch&) = delete;

    DirNode& Start();

    // The listing of `node`, once read. Until then `whileWaiting` runs about
    // every 10 ms; when `stop` is set after it ran, gives nullptr without
    // waiting any longer; after Cancel, nullptr at once. The listing and `node.children` stay valid
    // until Walked(node) or the end of the prefetch.
    const DirListing* Take(DirNode& node, const std::function<void()>& whileWaiting,
                           const bool& stop);

    // The walk is done with `node` and everything below it: frees its
    // children. Does nothing after Cancel.
    void Walked(DirNode& node);

    // No further read starts; kept handles are released. Idempotent.
    void Cancel();

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};
