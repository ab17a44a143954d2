#pragma once

// The directory walker: finds every entry below a start directory whose name
// matches a mask. Free of widgets; the window takes over in `onDirectoryEntered`,
// which runs once each time a directory is entered (it shows the elapsed time
// and lets pending events run there).
//
// Order: depth-first; in each directory first its matching non-directory
// entries in listing order, then each subdirectory, in listing order, walked
// completely before the next. Symbolic links are never followed: a link is an
// entry like a file, a result when its name matches, never descended into.
// A directory that cannot be listed, or vanishes, contributes nothing.
//
// Stop: `stop` is tested once a directory has been entered, before each
// matching entry, and after its listing. Once set, the directory being walked adds
// nothing more and is left; each remaining subdirectory of every directory on
// the current path is still entered (callback run) and left at once.
//
// Helper threads read the listings ahead of the walk (see listing_prefetch.h);
// everything above happens on the calling thread. While the listing the walk
// needs is still being read, and while it works through a long listing,
// `whileWaiting` runs at least every 20 ms; a stop set there ends the wait at
// once, reads still in flight are dropped.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "result_lines.h"

// How far, and with how many threads, listings are read ahead of the walk.
struct ReadAheadLimits {
    // Threads waiting for the file system, not computing: more than the
    // processors, so that many reads are in flight on a slow disk or mount.
    // On a file system that answers every request after 2 ms, the walk takes
    // about 40 s divided by this number (docs/performance.md); on a warm cache
    // 8 to 32 threads make no measurable difference.
    int threads = 16;
    // Listings read but not yet walked, at most; the listing the walk waits
    // for is read even beyond these bounds.
    std::size_t listings = 4096;
    std::size_t bytes = std::size_t{64} << 20;
    // Directory handles kept open so that subdirectories can be opened
    // relative to them; deeper ones are closed and opened again by name from
    // the nearest open ancestor. Helpers hold up to two more each while
    // reading.
    std::size_t handles = 256;
};

// Runs on a helper thread right before it opens a directory, with the name it
// opens it by (the start directory's path for the start). For tests: it may
// block to hold that directory's read, or change the tree.
using BeforeRead = std::function<void(const std::string& name)>;

// The limits, and for tests a hook into the helpers' reads.
struct ReadAhead : ReadAheadLimits {
    BeforeRead beforeRead;
};

struct WalkRequest {
    QString dir;   // start directory, with or without the trailing "/"; ""
                   // and every name of the root directory search nothing
    QString mask;  // name mask, see MaskMatcher
    bool withSubdirs = true;
    bool clearFirst = false;
    // The start directory's bytes, in place of `dir` when not empty: a name
    // that is not UTF-8 has no text that gives its bytes back.
    QByteArray nativeDir{};
};

struct WalkTargets {
    ResultLines& lines;                        // in update mode for the whole walk
    std::int64_t& fileCount;                   // only added to
    std::uint64_t& byteTotal;                  // only added to, by DateiLaenge of each result
    const bool& stop;                          // read fresh at each test
    std::function<void()> onDirectoryEntered;  // may be empty
    std::function<void()> whileWaiting;        // may be empty
    ReadAhead readAhead{};
};

void WalkDirectoryTree(const WalkRequest& request, WalkTargets& targets);
