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
#include <cstdint>
#include <functional>

#include "listing_prefetch.h"
#include "result_lines.h"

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
