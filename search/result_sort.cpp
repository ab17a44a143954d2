#include "result_sort.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <atomic>
#include <bit>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>

#include "file_name_text.h"
#endif

namespace {

bool IsBlank(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' '; });
}

QString Decoded(std::string_view bytes) { return FileNameText(bytes); }

// Qt's C locale has no collation of its own: its sort keys are the bytes,
// case and all, whatever the case sensitivity says. The root collation, which
// English uses unchanged, is the nearest one that can ignore case.
QLocale CollationLocale() {
    const QLocale system = QLocale::system();
    return system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates)
                                           : system;
}

// Every sort key is a small block of its own. glibc keeps freed small blocks
// for the process; after a large sort they are handed back to the system.
constexpr std::size_t kManyKeys = 100000;

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

QCollator CaseBlindCollator(const QLocale& locale) {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

struct Keyed {
    QCollatorSortKey key;
    std::uint32_t index;
};

// Lines are handed to the key threads in blocks of this many.
constexpr std::size_t kBlockLines = 4096;

// The sort keys of the non-blank lines of [begin, end), in line order, in
// one array of exactly their number. Blocks of lines are taken by whichever
// thread is free; each block's keys have fixed places (counted beforehand),
// so the threads write apart and the array needs no second copy.
class KeyTable {
  public:
    KeyTable(const ResultStore& store, std::size_t begin, std::size_t end)
        : store_(store), begin_(begin), end_(end) {
        const std::size_t blocks = (end - begin + kBlockLines - 1) / kBlockLines;
        firstSlot_.assign(blocks + 1, 0);
        made_.assign(blocks, 0);
        std::size_t keys = 0;
        for (std::size_t i = begin; i < end; ++i) {
            if (!IsBlank(store.BytesAt(i))) ++keys;
            if ((i - begin + 1) % kBlockLines == 0 || i + 1 == end) {
                firstSlot_[(i - begin) / kBlockLines + 1] = keys;
            }
        }
        slots_ = std::allocator<Keyed>().allocate(keys);
    }
    ~KeyTable() {
        for (std::size_t block = 0; block < made_.size(); ++block) {
            std::destroy_n(slots_ + firstSlot_[block], made_[block]);
        }
        std::allocator<Keyed>().deallocate(slots_, Size());
    }
    KeyTable(const KeyTable&) = delete;
    KeyTable& operator=(const KeyTable&) = delete;

    std::size_t Size() const { return firstSlot_.back(); }
    Keyed* begin() { return slots_; }
    Keyed* end() { return slots_ + Size(); }

    // Computes every key, `collator` on this thread and up to `threads` - 1
    // more threads with collators of their own for the same locale. The
    // first failure of any thread is thrown here once all have stopped.
    void Fill(const QCollator& collator, unsigned threads) {
        const std::size_t workers = std::min<std::size_t>(threads, made_.size());
        const std::size_t helpers = workers > 1 ? workers - 1 : 0;
        {
            const QLocale locale = collator.locale();
            std::vector<std::jthread> running;
            running.reserve(helpers);
            for (std::size_t i = 0; i < helpers; ++i) {
                running.emplace_back(
                    [this, locale] { Guarded([&] { Work(CaseBlindCollator(locale)); }); });
            }
            Guarded([&] { Work(collator); });
        }
        if (failure_) std::rethrow_exception(failure_);
    }

  private:
    void Work(const QCollator& collator) {
        for (;;) {
            const std::size_t block = nextBlock_.fetch_add(1);
            if (block >= made_.size() || failed_.load()) return;
            const std::size_t from = begin_ + block * kBlockLines;
            const std::size_t to = std::min(end_, from + kBlockLines);
            Keyed* slot = slots_ + firstSlot_[block];
            for (std::size_t i = from; i < to; ++i) {
                const std::string_view bytes = store_.BytesAt(i);
                if (IsBlank(bytes)) continue;
                std::construct_at(
                    slot++, Keyed{collator.sortKey(Decoded(bytes)), static_cast<std::uint32_t>(i)});
                ++made_[block];
            }
        }
    }

    template <typename Job>
    void Guarded(const Job& job) {
        try {
            job();
        } catch (...) {
            const std::lock_guard lock(failureMutex_);
            if (!failure_) failure_ = std::current_exception();
            failed_ = true;
        }
    }

    const ResultStore& store_;
    std::size_t begin_;
    std::size_t end_;
    std::vector<std::size_t> firstSlot_;  // per block, and the total at the end
    std::vector<std::size_t> made_;       // keys constructed, per block
    Keyed* slots_ = nullptr;
    std::atomic<std::size_t> nextBlock_{0};
    std::atomic<bool> failed_{false};
    std::mutex failureMutex_;
    std::exception_ptr failure_;
};

// Keys compare by their bytes; equal keys keep the order the lines came in,
// so every order of work gives the same result.
bool KeyedBefore(const Keyed& a, const Keyed& b) {
    const int c = a.key.compare(b.key);
    return c != 0 ? c < 0 : a.index < b.index;
}

// Below this many keys one thread sorts them all: starting threads would cost
// more than it saves.
constexpr std::size_t kParallelSortKeys = 16384;

using Run = std::pair<const Keyed*, const Keyed*>;

// Writes the line indices of the sorted runs `a` and `b`, merged, from `out` on.
void MergeTwo(Run a, Run b, std::uint32_t* out) {
    while (a.first != a.second && b.first != b.second) {
        *out++ = (KeyedBefore(*b.first, *a.first) ? b.first++ : a.first++)->index;
    }
    for (; a.first != a.second; ++a.first) *out++ = a.first->index;
    for (; b.first != b.second; ++b.first) *out++ = b.first->index;
}

// The two-way merge on two threads: the keys that come first in the merged
// order are found by a binary search (no two keys are equal), so each thread
// merges its half straight to its own place in `out`.
void MergeTwoInParallel(Run a, Run b, std::uint32_t* out) {
    const std::size_t lengthA = static_cast<std::size_t>(a.second - a.first);
    const std::size_t lengthB = static_cast<std::size_t>(b.second - b.first);
    const std::size_t half = (lengthA + lengthB) / 2;
    // How many of `a` are among the first `half`.
    std::size_t low = half > lengthB ? half - lengthB : 0;
    std::size_t high = std::min(half, lengthA);
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (KeyedBefore(b.first[half - middle - 1], a.first[middle])) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    const Run firstA{a.first, a.first + low};
    const Run firstB{b.first, b.first + (half - low)};
    const std::jthread firstHalf([=] { MergeTwo(firstA, firstB, out); });
    MergeTwo({firstA.second, a.second}, {firstB.second, b.second}, out + half);
}

// Sorts [first, last) in one block per thread, each on a thread of its own
// (the caller's among them), then merges the blocks while appending the line
// indices to `order`. The merge writes only into `order`, which the caller
// fills anyway, so the sort needs no second array of keys.
void AppendSortedIndices(Keyed* first, Keyed* last, unsigned threads,
                         std::vector<std::uint32_t>& order) {
    const std::size_t count = static_cast<std::size_t>(last - first);
    const std::size_t blocks =
        count < kParallelSortKeys ? 1 : std::min<std::size_t>(threads, count / kParallelSortKeys);
    std::vector<std::pair<Keyed*, Keyed*>> runs;
    runs.reserve(blocks);
    for (std::size_t b = 0; b < blocks; ++b) {
        runs.emplace_back(first + count * b / blocks, first + count * (b + 1) / blocks);
    }
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(blocks - 1);
        for (std::size_t b = 1; b < blocks; ++b) {
            helpers.emplace_back(
                [run = runs[b]] { std::sort(run.first, run.second, KeyedBefore); });
        }
        std::sort(runs[0].first, runs[0].second, KeyedBefore);
    }
    const std::size_t base = order.size();
    order.resize(base + count);
    std::uint32_t* out = order.data() + base;
    // Two processors, the common case: the merge is shared as the sort was.
    if (blocks == 2) {
        MergeTwoInParallel(runs[0], runs[1], out);
        return;
    }
    // Few blocks (one per processor): the smallest head is found by looking at each.
    for (;;) {
        std::pair<Keyed*, Keyed*>* smallest = nullptr;
        for (auto& run : runs) {
            if (run.first == run.second) continue;
            if (smallest == nullptr || KeyedBefore(*run.first, *smallest->first)) smallest = &run;
        }
        if (smallest == nullptr) return;
        *out++ = smallest->first->index;
        ++smallest->first;
    }
}

}  // namespace

struct ResultOrder::Impl {
    QCollator collator = CaseBlindCollator(CollationLocale());
    unsigned keyThreads;

    explicit Impl(unsigned threads) : keyThreads(std::max(threads, 1u)) {}

    // Old indices of lines [begin, end), in sorted order.
    std::vector<std::uint32_t> SortRange(const ResultStore& store, std::size_t begin,
                                         std::size_t end) const {
        std::vector<std::uint32_t> order;
        order.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
            if (IsBlank(store.BytesAt(i))) order.push_back(static_cast<std::uint32_t>(i));
        }
        std::size_t keyCount = 0;
        {
            KeyTable keyed(store, begin, end);
            keyed.Fill(collator, keyThreads);
            AppendSortedIndices(keyed.begin(), keyed.end(), keyThreads, order);
            keyCount = keyed.Size();
        }
        if (keyCount >= kManyKeys) ReturnFreedMemory();
        return order;
    }

    // True when `line` sorts strictly before `other`.
    bool Before(bool lineBlank, const QString& line, std::string_view other) const {
        const bool otherBlank = IsBlank(other);
        if (lineBlank || otherBlank) return lineBlank && !otherBlank;
        return collator.compare(line, Decoded(other)) < 0;
    }

    // First place in [from, to) whose line sorts behind `line`.
    std::size_t UpperBound(const ResultStore& store, std::size_t from, std::size_t to,
                           std::string_view line) const {
        const bool blank = IsBlank(line);
        const QString text = Decoded(line);
        while (from < to) {
            const std::size_t middle = from + (to - from) / 2;
            if (Before(blank, text, store.BytesAt(middle))) {
                to = middle;
            } else {
                from = middle + 1;
            }
        }
        return from;
    }
};

ResultOrder::ResultOrder() : ResultOrder(std::thread::hardware_concurrency()) {}

ResultOrder::ResultOrder(unsigned keyThreads) : impl_(std::make_unique<Impl>(keyThreads)) {}

ResultOrder::~ResultOrder() = default;

std::vector<std::uint32_t> ResultOrder::Sorted(const ResultStore& store, std::size_t count) const {
    return impl_->SortRange(store, 0, count);
}

std::vector<std::uint32_t> ResultOrder::Merged(const ResultStore& store, std::size_t sortedCount,
                                               std::size_t count) const {
    const std::size_t fresh = count - sortedCount;
    // Binary search costs about log2(n) comparisons per new line; past the
    // point where that outweighs one key per line, sort the whole again.
    if (fresh * (std::bit_width(sortedCount) + 1) >= count) return Sorted(store, count);

    std::vector<std::uint32_t> order;
    order.reserve(count);
    std::size_t next = 0;  // first line of the sorted part not yet placed
    for (const std::uint32_t index : impl_->SortRange(store, sortedCount, count)) {
        const std::size_t place = impl_->UpperBound(store, next, sortedCount, store.BytesAt(index));
        for (; next < place; ++next) order.push_back(static_cast<std::uint32_t>(next));
        order.push_back(index);
    }
    for (; next < sortedCount; ++next) order.push_back(static_cast<std::uint32_t>(next));
    return order;
}

std::size_t ResultOrder::Place(const ResultStore& store, std::size_t count,
                               std::string_view line) const {
    return impl_->UpperBound(store, 0, count, line);
}
