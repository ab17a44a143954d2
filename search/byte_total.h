#pragma once

// The total size of the files a search found. Unsigned, so three sparse files
// of 4 EiB (each within a signed file size) still add up to their true 12 EiB;
// a total beyond 16 EiB stays at the largest value instead of wrapping round.

#include <cstdint>
#include <limits>

inline void AddFileSize(std::uint64_t& total, std::int64_t size) {
    if (size <= 0) return;
    const auto bytes = static_cast<std::uint64_t>(size);
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - total;
    total = bytes > room ? std::numeric_limits<std::uint64_t>::max() : total + bytes;
}
