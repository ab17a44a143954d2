#include "result_sort.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>

#include <algorithm>
#include <bit>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

bool IsBlank(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' '; });
}

QString Decoded(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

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

}  // namespace

struct ResultOrder::Impl {
    QCollator collator{CollationLocale()};

    Impl() { collator.setCaseSensitivity(Qt::CaseInsensitive); }

    // Old indices of lines [begin, end), in sorted order.
    std::vector<std::uint32_t> SortRange(const ResultStore& store, std::size_t begin,
                                         std::size_t end) const {
        std::vector<std::uint32_t> order;
        order.reserve(end - begin);
        std::size_t keyCount = 0;
        {
            struct Keyed {
                QCollatorSortKey key;
                std::uint32_t index;
            };
            std::vector<Keyed> keyed;
            for (std::size_t i = begin; i < end; ++i) {
                const std::string_view bytes = store.BytesAt(i);
                if (IsBlank(bytes)) {
                    order.push_back(static_cast<std::uint32_t>(i));
                } else {
                    if (keyed.empty()) keyed.reserve(end - i);
                    keyed.push_back(
                        {collator.sortKey(Decoded(bytes)), static_cast<std::uint32_t>(i)});
                }
            }
            std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                const int c = a.key.compare(b.key);
                return c != 0 ? c < 0 : a.index < b.index;
            });
            for (const Keyed& k : keyed) order.push_back(k.index);
            keyCount = keyed.size();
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

ResultOrder::ResultOrder() : impl_(std::make_unique<Impl>()) {}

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
