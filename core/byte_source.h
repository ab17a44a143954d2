#pragma once

// Random access to the bytes of an image, either a file read piece by piece or
// a buffer in memory, so that the image parser never needs the whole file and
// can be fuzzed on plain buffers.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <memory>

#include "platform/unique_fd.h"

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Copies `length` bytes starting at `offset` into `into`. False when any of
    // them lies outside the source or cannot be read.
    virtual bool ReadAt(std::uint64_t offset, void* into, std::size_t length) const = 0;
};

// Views a buffer that must outlive the source.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(QByteArrayView bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override;
    bool ReadAt(std::uint64_t offset, void* into, std::size_t length) const override;

  private:
    QByteArrayView bytes_;
};

class FileSource final : public ByteSource {
  public:
    // Only regular files are opened (links followed): a FIFO or device would
    // block or act on being opened. nullptr when the path names none or it
    // cannot be read.
    static std::unique_ptr<FileSource> Open(const QByteArray& path);

    std::uint64_t Size() const override;
    bool ReadAt(std::uint64_t offset, void* into, std::size_t length) const override;

  private:
    FileSource(UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}

    UniqueFd fd_;
    std::uint64_t size_;
};
