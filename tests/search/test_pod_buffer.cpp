// The growable buffers under the results list. Sorting a large list used to
// leave a buffer split into several kernel mappings (huge-page advice on part
// of it), so its next growth by mremap failed with EFAULT and every later
// search threw std::bad_alloc until the list was cleared.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pod_buffer.h"
#include "result_list_model.h"

namespace {

// Long paths, so that few lines (sorting costs per line) make buffers of
// several huge pages, which the sort maps anew at their exact size.
std::string PathOf(int search, int line) {
    char name[32];
    std::snprintf(name, sizeof name, "/s%d/file%07d.txt", search, line);
    return "/data/" + std::string(180, 'd') + name;
}

TEST(SortedResults, LaterSearchesAppendAfterASortOfALargeList) {
    constexpr int kLines = 60'000;  // 12 MB of path bytes per search
    constexpr int kSearches = 3;
    ResultListModel model;
    std::vector<std::string> expected;
    for (int search = 0; search < kSearches; ++search) {
        model.SetSorted(false);  // as every search start does
        model.BeginUpdate();
        // Descending, so the sort really moves every line.
        for (int line = kLines - 1; line >= 0; --line) model.Append(PathOf(search, line));
        model.AddLine(QStringLiteral(" "));
        model.EndUpdate();
        model.SetSorted(true);  // Sortieren after each search

        // Sorted: the separator lines first, then every path in ascending order.
        expected.insert(expected.begin(), " ");
        for (int line = 0; line < kLines; ++line) expected.push_back(PathOf(search, line));
        ASSERT_EQ(model.Count(), static_cast<int>(expected.size())) << "search " << search;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(model.NativePath(static_cast<int>(i)).toStdString(), expected[i])
                << "search " << search << ", line " << i;
        }
    }
}

// A mapping the kernel cannot grow in place (here split on purpose by advice on
// one of its pages) is grown into a new mapping by copying, not refused.
TEST(PodBuffer, GrowthOfASplitMappingFallsBackToACopy) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    PodBuffer<std::uint64_t> buffer;
    std::uint64_t value = 0;
    for (; value < (std::size_t{4} << 20) / sizeof value; ++value) buffer.PushBack(value);
    // Different flags on one page in the middle split the mapping in three.
    char* const middle = const_cast<char*>(reinterpret_cast<const char*>(buffer.data())) +
                         buffer.size() * sizeof value / 2;
    char* const pageStart = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(middle) &
                                                    ~(std::uintptr_t{page} - 1));
    ASSERT_EQ(::madvise(pageStart, page, MADV_DONTFORK), 0);

    for (int round = 0; round < 3; ++round) {
        const std::size_t target = buffer.size() * 2;
        for (; value < target; ++value) buffer.PushBack(value);
    }
    ASSERT_EQ(buffer.size(), value);
    for (std::size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], i) << i;
}

}  // namespace
