/*
 * Turns the raw records of one open directory into NUL-terminated names and file sizes.
 * ReadDirectory fetches them a buffer at a time, Take cuts each buffer into records, and TakeEntry
 * files or drops each one. Results are appended, so earlier contents of the outputs stay in front.
 */
#include "directory_listing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "datei_laenge.h"

namespace {

// One read takes the whole listing of any directory of ordinary size, so a
// directory costs open, two reads (the second reports the end) and close.
constexpr std::size_t kListingBufferBytes = std::size_t{256} * 1024;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Only for file systems whose listing does not give the entry type.
bool IsDirectoryAt(int dirFd, const char* name) {
    struct stat status {};
    // A failed fstatat counts as "not a directory", so a matching name still gets listed.
    return ::fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

void ListingEntries::Take(const char* buffer, std::size_t filled) {
    for (std::size_t pos = 0; pos < filled;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + pos);
        // Records vary in length; only d_reclen leads to the next.
        pos += entry->d_reclen;
        TakeEntry(*entry);
    }
}

void ListingEntries::TakeEntry(const struct dirent64& entry) {
    const char* name = entry.d_name;
    if (IsDotOrDotDot(name)) return;
    const std::string_view nameView(name);

    bool directory = entry.d_type == DT_DIR;
    bool matches = false;
    if (!directory) {
        matches = matcher_.Matches(nameView);
        // Without subdirectories, a name failing the mask is dropped whatever its type, saving the
        // fstatat.
        if (entry.d_type == DT_UNKNOWN && (matches || withSubdirs_)) {
            directory = IsDirectoryAt(dirFd_, name);
        }
    }
    if (directory) {
        if (withSubdirs_) subdirs_.append(name, nameView.size() + 1);
    } else if (matches) {
        // The + 1 copies the terminating NUL: "a.txt" adds 6 bytes. Each name needs exactly one
        // size, keeping both in step.
        listing_.files.append(name, nameView.size() + 1);
        listing_.sizes.push_back(FileLengthAt(dirFd_, name));
    }
}

void ReadDirectory(int dirFd, const MaskMatcher& matcher, bool withSubdirs, DirListing& listing,
                   std::string& subdirs) {
    ListingEntries entries(dirFd, matcher, withSubdirs, listing, subdirs);
    const auto buffer = std::make_unique_for_overwrite<char[]>(kListingBufferBytes);
    for (;;) {
        // Continues from the descriptor's current offset.
        const ssize_t filled = ::getdents64(dirFd, buffer.get(), kListingBufferBytes);
        if (filled <= 0) break;
        entries.Take(buffer.get(), static_cast<std::size_t>(filled));
    }
}
