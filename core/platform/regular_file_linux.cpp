/*
 * Opens an entry in two passes, first as a bare O_PATH name and then for real access, and puts
 * both through the same check. The descriptor is handed over only after the second pass; each
 * earlier return leaves result.fd unset.
 */
#include <cerrno>
#include <utility>

#include "platform/pseudo_file_system.h"
#include "platform/regular_file.h"

namespace regular_file {
namespace {

bool Refused(int fd, const struct stat& status, const Options& options) {
    return !S_ISREG(status.st_mode) || (options.refusePseudoFiles && pseudo_file_system::Holds(fd));
}

}  // namespace

Opened Open(int dir, const char* name, Options options) {
    Opened result;
    const int follow = options.followLink ? 0 : O_NOFOLLOW;
    // O_PATH with O_NOFOLLOW names the link itself rather than failing.
    const UniqueFd named(::openat(dir, name, O_PATH | O_CLOEXEC | follow));
    if (!named.valid() || ::fstat(named.get(), &result.status) != 0) {
        result.error = errno;
        return result;
    }
    if (S_ISLNK(result.status.st_mode)) {
        result.error = ELOOP;
        return result;
    }
    // A refusal is not a failure: error stays 0 and status tells the caller what was found.
    if (Refused(named.get(), result.status, options)) return result;
    UniqueFd file(::openat(dir, name, options.access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | follow));
    // This fstat overwrites the first status, so the check below judges the file really opened.
    if (!file.valid() || ::fstat(file.get(), &result.status) != 0) {
        result.error = errno;
        return result;
    }
    // The entry may have been replaced between the two calls.
    if (Refused(file.get(), result.status, options)) return result;
    result.fd = std::move(file);
    return result;
}

}  // namespace regular_file
