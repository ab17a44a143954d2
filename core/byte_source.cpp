/*
 * Serves range-checked random reads from a memory buffer or an open regular file. Both kinds
 * compare the request with their size before copying; the file kind takes that size once, at
 * opening, and reads at explicit offsets, so no file position carries over between calls.
 */
#include "byte_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/path_at.h"
#include "platform/regular_file.h"

namespace {

// Subtracts rather than adds, so that a huge offset cannot wrap: with size 10, offset 8 allows
// length 2 but not 3.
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
    const PathAt at(path);
    if (!at.ok()) return nullptr;
    regular_file::Opened file = regular_file::Open(at.dir(), at.name());
    if (!file.opened()) return nullptr;
    return std::unique_ptr<FileSource>(
        new FileSource(std::move(file.fd), static_cast<std::uint64_t>(file.status.st_size)));
}

std::uint64_t FileSource::Size() const { return size_; }

bool FileSource::ReadAt(std::uint64_t offset, void* into, std::size_t length) const {
    if (!InRange(offset, length, size_)) return false;
    auto* target = static_cast<char*>(into);
    // pread may return fewer bytes than asked, so the rest is requested again; after a failure
    // `into` may be partly filled.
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
