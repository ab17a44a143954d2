#include "byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/path_at.h"

namespace {

bool InRange(std::uint64_t offset, std::size_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

}  // namespace

std::uint64_t MemorySource::Size() const { return static_cast<std::uint64_t>(bytes_.size()); }

bool MemorySource::ReadAt(std::uint64_t offset, void* into, std::size_t length) const {
    if (!InRange(offset, length, Size())) return false;
    if (length > 0) std::memcpy(into, bytes_.data() + offset, length);
    return true;
}

std::unique_ptr<FileSource> FileSource::Open(const QByteArray& path) {
    if (path.isEmpty() || path.contains('\0')) return nullptr;
    struct stat status {};
    // Checked before opening so that opening itself has no side effect on a
    // device, and again on the open descriptor in case the entry was swapped.
    const PathAt at(path);
    if (!at.ok() || ::fstatat(at.dir(), at.name(), &status, 0) != 0 || !S_ISREG(status.st_mode)) {
        return nullptr;
    }
    UniqueFd fd(::openat(at.dir(), at.name(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return nullptr;
    }
    return std::unique_ptr<FileSource>(
        new FileSource(std::move(fd), static_cast<std::uint64_t>(status.st_size)));
}

std::uint64_t FileSource::Size() const { return size_; }

bool FileSource::ReadAt(std::uint64_t offset, void* into, std::size_t length) const {
    if (!InRange(offset, length, size_)) return false;
    auto* target = static_cast<char*>(into);
    while (length > 0) {
        const ssize_t got = ::pread(fd_.get(), target, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // error, or the file shrank under us
        target += got;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::size_t>(got);
    }
    return true;
}
