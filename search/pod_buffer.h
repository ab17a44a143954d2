#pragma once

// A growable array of plain values (trivially copyable). The result store
// keeps millions of lines in two such arrays; a std::vector would move them to
// a new block at each growth, touching every byte again and needing old and
// new block at once. A large buffer is mapped directly and grows by mremap,
// which moves pages instead of bytes: growing costs neither a copy nor twice
// the memory (where the kernel refuses that, it maps a new block and copies). (malloc would do so
// only above its mmap threshold, which glibc raises to as much as 32 MiB once a large block has
// been freed: the next search's buffers would then be copied at every doubling.)
//
// A large buffer also asks for transparent huge pages: every 4 KiB page touched
// for the first time costs a page fault, and tens of megabytes of lines cost
// tens of thousands of them (on a virtual machine about a third of a second
// per 80 MB, against a sixtieth with 2 MiB pages).

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// The memory of a PodBuffer: from malloc while small, mapped once large.
class PodBlock {
  public:
    PodBlock() = default;
    ~PodBlock() { Release(); }
    PodBlock(PodBlock&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          bytes_(std::exchange(other.bytes_, 0)),
          mapped_(std::exchange(other.mapped_, false)) {}
    PodBlock& operator=(PodBlock&& other) noexcept {
        if (this != &other) {
            Release();
            data_ = std::exchange(other.data_, nullptr);
            bytes_ = std::exchange(other.bytes_, 0);
            mapped_ = std::exchange(other.mapped_, false);
        }
        return *this;
    }
    PodBlock(const PodBlock&) = delete;
    PodBlock& operator=(const PodBlock&) = delete;

    void* data() const { return data_; }

    // At least `bytes` (more than now), the first `used` bytes kept.
    void Grow(std::size_t bytes, std::size_t used) {
        if (bytes < kMapFrom) {
            // Never reached once mapped: blocks only grow.
            void* const block = std::realloc(data_, bytes);
            if (block == nullptr) throw std::bad_alloc();
            data_ = block;
            bytes_ = bytes;
            return;
        }
        const std::size_t mapBytes = (bytes + kPage - 1) & ~(kPage - 1);
        void* block = mapped_ ? ::mremap(data_, bytes_, mapBytes, MREMAP_MAYMOVE) : MAP_FAILED;
        if (block == MAP_FAILED) {
            // Not mapped yet, or a mapping mremap refuses (one the kernel holds
            // as several areas fails with EFAULT): a new mapping and a copy.
            block = ::mmap(nullptr, mapBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                           -1, 0);
            if (block == MAP_FAILED) throw std::bad_alloc();
            if (used != 0) std::memcpy(block, data_, used);
            Release();
        }
        data_ = block;
        bytes_ = mapBytes;
        mapped_ = true;
        AdviseHugePages(block, mapBytes);
    }

    // Gives the memory back.
    void Release() {
        if (mapped_) {
            ::munmap(data_, bytes_);
        } else {
            std::free(data_);
        }
        data_ = nullptr;
        bytes_ = 0;
        mapped_ = false;
    }

  private:
    static constexpr std::size_t kPage = 4096;
    static constexpr std::size_t kMapFrom = std::size_t{1} << 20;

    // A hint the system may ignore (huge pages switched off), so its result
    // does not matter. It covers the whole mapping: advice on a part of it
    // would split the mapping into areas with different flags, and mremap
    // cannot grow a range of several areas. Huge pages still go only to the
    // whole 2 MiB pages inside it.
    static void AdviseHugePages(void* block, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
        constexpr std::size_t kHugePage = std::size_t{2} << 20;
        if (bytes < 4 * kHugePage) return;
        static_cast<void>(::madvise(block, bytes, MADV_HUGEPAGE));
#endif
    }

    void* data_ = nullptr;
    std::size_t bytes_ = 0;
    bool mapped_ = false;
};

template <class T>
class PodBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    PodBuffer() = default;
    PodBuffer(PodBuffer&& other) noexcept
        : block_(std::move(other.block_)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    PodBuffer& operator=(PodBuffer&& other) noexcept {
        block_ = std::move(other.block_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }
    PodBuffer(const PodBuffer&) = delete;
    PodBuffer& operator=(const PodBuffer&) = delete;

    std::size_t size() const { return size_; }
    const T* data() const { return Values(); }
    T& operator[](std::size_t index) { return Values()[index]; }
    const T& operator[](std::size_t index) const { return Values()[index]; }

    void Reserve(std::size_t count) {
        if (count > capacity_) Reallocate(count);
    }

    void Append(const T* values, std::size_t count) {
        if (count == 0) return;
        Grow(count);
        std::memcpy(Values() + size_, values, count * sizeof(T));
        size_ += count;
    }

    void PushBack(T value) { Append(&value, 1); }

    // The values from `at` on move back by `count`.
    void Insert(std::size_t at, const T* values, std::size_t count) {
        if (count == 0) return;
        Grow(count);
        T* const place = Values() + at;
        std::memmove(place + count, place, (size_ - at) * sizeof(T));
        std::memcpy(place, values, count * sizeof(T));
        size_ += count;
    }

    void Erase(std::size_t at, std::size_t count) {
        if (count == 0) return;
        T* const place = Values() + at;
        std::memmove(place, place + count, (size_ - at - count) * sizeof(T));
        size_ -= count;
    }

    // Empties the buffer and gives its memory back.
    void Release() {
        block_.Release();
        size_ = 0;
        capacity_ = 0;
    }

  private:
    T* Values() const { return static_cast<T*>(block_.data()); }

    // Room for `count` more values; the capacity at least doubles, so
    // appending stays amortised constant for blocks that must be copied.
    void Grow(std::size_t count) {
        const std::size_t needed = size_ + count;
        if (needed <= capacity_) return;
        constexpr std::size_t kSmallest = 4096 / sizeof(T) > 0 ? 4096 / sizeof(T) : 1;
        std::size_t capacity = capacity_ < kSmallest ? kSmallest : capacity_ * 2;
        if (capacity < needed) capacity = needed;
        Reallocate(capacity);
    }

    void Reallocate(std::size_t capacity) {
        if (capacity > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        block_.Grow(capacity * sizeof(T), size_ * sizeof(T));
        capacity_ = capacity;
    }

    PodBlock block_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
