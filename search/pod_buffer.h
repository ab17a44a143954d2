#pragma once

// A growable array of plain values (trivially copyable) over malloc and
// realloc. The result store keeps millions of lines in two such arrays; a
// std::vector would move them to a new block at each growth, touching every
// byte again and needing old and new block at once. realloc grows a large
// block by remapping its pages (glibc uses mremap), so growing costs neither
// a copy nor twice the memory.
//
// A large buffer asks for transparent huge pages: every 4 KiB page touched
// for the first time costs a page fault, and tens of megabytes of lines cost
// tens of thousands of them (on a virtual machine about a third of a second
// per 80 MB, against a sixtieth with 2 MiB pages).

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <class T>
class PodBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    PodBuffer() = default;
    PodBuffer(PodBuffer&& other) noexcept
        : data_(std::move(other.data_)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    PodBuffer& operator=(PodBuffer&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }
    PodBuffer(const PodBuffer&) = delete;
    PodBuffer& operator=(const PodBuffer&) = delete;

    std::size_t size() const { return size_; }
    const T* data() const { return data_.get(); }
    T& operator[](std::size_t index) { return data_.get()[index]; }
    const T& operator[](std::size_t index) const { return data_.get()[index]; }

    void Reserve(std::size_t count) {
        if (count > capacity_) Reallocate(count);
    }

    void Append(const T* values, std::size_t count) {
        if (count == 0) return;
        Grow(count);
        std::memcpy(data_.get() + size_, values, count * sizeof(T));
        size_ += count;
    }

    void PushBack(T value) { Append(&value, 1); }

    // The values from `at` on move back by `count`.
    void Insert(std::size_t at, const T* values, std::size_t count) {
        if (count == 0) return;
        Grow(count);
        T* const place = data_.get() + at;
        std::memmove(place + count, place, (size_ - at) * sizeof(T));
        std::memcpy(place, values, count * sizeof(T));
        size_ += count;
    }

    void Erase(std::size_t at, std::size_t count) {
        if (count == 0) return;
        T* const place = data_.get() + at;
        std::memmove(place, place + count, (size_ - at - count) * sizeof(T));
        size_ -= count;
    }

    // Empties the buffer and gives its memory back.
    void Release() {
        data_.reset();
        size_ = 0;
        capacity_ = 0;
    }

  private:
    struct Free {
        void operator()(T* block) const { std::free(block); }
    };

    // Room for `count` more values; the capacity at least doubles, so
    // appending stays amortised constant for blocks realloc must copy.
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
        void* const block = std::realloc(data_.get(), capacity * sizeof(T));
        if (block == nullptr) throw std::bad_alloc();
        // realloc has freed the old block, or returned it.
        static_cast<void>(data_.release());
        data_.reset(static_cast<T*>(block));
        capacity_ = capacity;
        AdviseHugePages(block, capacity * sizeof(T));
    }

    // Only the whole 2 MiB pages inside the block; a hint the system may
    // ignore (huge pages switched off), so its result does not matter.
    static void AdviseHugePages(void* block, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
        constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
        if (bytes < 4 * kHugePage) return;
        const auto begin = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
        if (first < last) {
            static_cast<void>(
                ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
        }
#endif
    }

    std::unique_ptr<T, Free> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
