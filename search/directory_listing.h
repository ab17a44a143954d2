#pragma once

// Reading one open directory the way the walk needs it: the matching entries
// that are not directories, with their sizes, and the names of the
// subdirectories, both in listing order. Runs on whichever thread calls it and
// keeps nothing between calls; the read-ahead (listing_prefetch.h) calls it on
// its helper threads.

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mask_match.h"

// What the walk needs of one directory.
struct DirListing {
    bool opened = false;  // false: the directory could not be opened
    // The matching entries that are not directories, in listing order, each
    // name followed by a NUL byte; and the size of each, by FileLengthAt.
    std::string files;
    std::vector<std::int64_t> sizes;
};

// Sorts a directory's raw entries into the listing and the subdirectories.
class ListingEntries {
  public:
    // `dirFd` is the open directory the entries come from; names are looked
    // up relative to it. `subdirs` receives subdirectory names, each followed
    // by a NUL byte, and stays empty unless `withSubdirs`.
    ListingEntries(int dirFd, const MaskMatcher& matcher, bool withSubdirs, DirListing& listing,
                   std::string& subdirs)
        : dirFd_(dirFd),
          matcher_(matcher),
          withSubdirs_(withSubdirs),
          listing_(listing),
          subdirs_(subdirs) {}

    // One buffer as getdents64 fills it: `filled` bytes of dirent64 records.
    // "." and ".." are left out; an entry whose type the file system does not
    // give (DT_UNKNOWN) is asked for it, and only when that matters. A link is
    // never a directory here, whatever it points to.
    void Take(const char* buffer, std::size_t filled);

  private:
    void TakeEntry(const struct dirent64& entry);

    const int dirFd_;
    const MaskMatcher& matcher_;
    const bool withSubdirs_;
    DirListing& listing_;
    std::string& subdirs_;
};

// Reads the whole listing of the open directory `dirFd` into `listing` and
// `subdirs` (see ListingEntries). A read error (the directory removed
// meanwhile) ends the listing like its end; what was read so far counts.
void ReadDirectory(int dirFd, const MaskMatcher& matcher, bool withSubdirs, DirListing& listing,
                   std::string& subdirs);
