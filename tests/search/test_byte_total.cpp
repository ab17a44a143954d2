// The total size of a search's files: an unsigned sum that holds what no
// signed file size reaches alone, and stops at the largest value instead of
// wrapping round.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "byte_total.h"

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kLargestFile = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kFourExbibytes = std::int64_t{4} << 60;

TEST(ByteTotal, AddsUpToTheLargestValueAndStaysThere) {
    struct Case {
        const char* what;
        std::uint64_t total;
        std::int64_t size;
        std::uint64_t expected;
    } const cases[] = {
        {"a first file", 0, 5, 5},
        {"an empty file adds nothing", 7, 0, 7},
        {"a negative size adds nothing", 7, -1, 7},
        {"past the signed limit", std::uint64_t{kLargestFile}, 1, std::uint64_t{1} << 63},
        {"three files of 4 EiB", std::uint64_t{8} << 60, kFourExbibytes, std::uint64_t{12} << 60},
        {"exactly to the largest value", kMax - 5, 5, kMax},
        {"one byte beyond it", kMax - 5, 6, kMax},
        {"the largest file beyond it", kMax - 1, kLargestFile, kMax},
        {"at the largest value", kMax, 1, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint64_t total = c.total;
        AddFileSize(total, c.size);
        EXPECT_EQ(total, c.expected);
    }
}

}  // namespace
