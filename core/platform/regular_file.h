#pragma once

// Opens a file only when it is a regular one, without waiting and without
// acting on anything else. Opening a FIFO waits for its other end, opening a
// device may act on it (a tape rewinds, a terminal becomes the controlling
// one) and reading either may never end, so the entry is first looked at
// through a descriptor that only names it (O_PATH), and opened only when it
// is a regular file. The open itself still carries O_NONBLOCK and O_NOCTTY
// in case the entry is swapped in between, and what was opened is looked at
// once more.

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/unique_fd.h"

namespace regular_file {

struct Options {
    int access = O_RDONLY;  // O_RDONLY or O_WRONLY
    // False: a symbolic link as the last component fails with ELOOP, as
    // open() with O_NOFOLLOW fails.
    bool followLink = true;
    // True: a file of a pseudo file system (pseudo_file_system::Holds) is not
    // opened either, as if it were no regular file.
    bool refusePseudoFiles = false;
};

struct Opened {
    // Open only for a regular file.
    UniqueFd fd;
    // What the entry was found to be: the open file's status when it was
    // opened, otherwise the entry's (a directory tells itself by st_mode).
    struct stat status {};
    // The errno value of the step that failed (ENOENT: no such entry); 0 when
    // the file was opened and when the entry is no regular file.
    int error = 0;

    bool opened() const { return fd.valid(); }
};

// `name` is looked up relative to the directory `dir` (AT_FDCWD: the current
// one), as openat() does.
Opened Open(int dir, const char* name, Options options = {});

}  // namespace regular_file
