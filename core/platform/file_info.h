#pragma once

// What the program knows of one directory entry, in the shape of the Windows
// attribute word it was designed around, taken on Linux from lstat/statx.
// Symbolic links are never followed: a link is an entry of its own.

#include <sys/stat.h>

#include <QByteArray>
#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string_view>

namespace file_info {

inline constexpr std::uint32_t kReadOnly = 0x01;     // owner write bit clear
inline constexpr std::uint32_t kHidden = 0x02;       // name begins with "."
inline constexpr std::uint32_t kSystem = 0x04;       // device, FIFO or socket
inline constexpr std::uint32_t kVolumeLabel = 0x08;  // never set on Linux
inline constexpr std::uint32_t kDirectory = 0x10;
inline constexpr std::uint32_t kArchive = 0x20;  // never set: Linux keeps no such flag

struct Entry {
    std::uint32_t attributes = 0;
    // Size of the entry itself; for a symbolic link the length of its target text.
    std::int64_t size = 0;
};

// `name` is the entry's own name (the last path component).
Entry FromStat(const struct stat& status, std::string_view name);

// std::nullopt when the entry cannot be looked up (missing, no search permission
// on a parent, ...). Paths longer than PATH_MAX are looked up as the walker
// reaches them (PathAt), here and in ReadTimes.
std::optional<Entry> LookUp(const QByteArray& path);
// Relative to an open directory, so a walker can look at its entries without
// building their full paths.
std::optional<Entry> LookUpAt(int dirfd, const char* name);

// The size a search counts for the entry: entries that carry the hidden,
// system, volume-label or directory bit count 0.
std::int64_t CountedSize(const Entry& entry);

// True when `path` names something, a link by what it leads to; paths
// longer than PATH_MAX are looked up as the walker reaches them (PathAt).
bool Exists(const QByteArray& path);

struct Times {
    // Birth time; empty when the file system or kernel does not report one,
    // or reports exactly 0 s 0 ns, which is how file systems that keep none
    // answer on some kernels. Never replaced by another time.
    std::optional<QDateTime> created;
    QDateTime modified;
    QDateTime accessed;
};

// All times in UTC. std::nullopt when the entry cannot be looked up.
std::optional<Times> ReadTimes(const QByteArray& path);
Times TimesFromStatx(const struct statx& status);

// The statx call ReadTimes makes; tests put in one that answers what a file
// system of their choosing would. Returns the call it replaces; nullptr
// restores the system's.
using StatxCall = int (*)(int dirfd, const char* path, int flags, unsigned int mask,
                          struct statx* result);
StatxCall SetStatxCall(StatxCall call);

}  // namespace file_info
