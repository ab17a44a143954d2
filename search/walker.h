#pragma once

// The directory walker: finds every entry below a start directory whose name
// matches a mask. Free of widgets; the window takes over in `onDirectoryEntered`,
// which runs once each time a directory is entered (it shows the elapsed time
// and lets pending events run there).

#include "result_lines.h"

#include <QString>

#include <cstdint>
#include <functional>

struct WalkRequest {
    QString dir;    // start directory, with or without the trailing "/"
    QString mask;   // name mask: "*", "?", letters without regard to case
    bool withSubdirs = true;
    bool clearFirst = false;
};

struct WalkTargets {
    ResultLines& lines;
    std::int64_t& fileCount;   // only added to
    std::int64_t& byteTotal;   // only added to
    const bool& stop;          // read fresh at each test
    std::function<void()> onDirectoryEntered;
};

void WalkDirectoryTree(const WalkRequest& request, WalkTargets& targets);
