#pragma once

// The order of a sorted results list: alphabetical by the system locale's
// collation without regard to case, lines made of blanks only before all
// others, equal lines in the order they came. Sort keys are computed once per
// line (QCollatorSortKey), never by building strings for each comparison, and
// are gone when a call returns. Many keys are computed and sorted on all
// processors (each thread with a collator of its own, blocks sorted apart and
// then merged); the order is the same as with one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "result_store.h"

class ResultOrder {
  public:
    // Sort keys on as many threads as there are processors.
    ResultOrder();
    // Sort keys made and sorted on at most `keyThreads` threads (1: on the
    // calling thread only).
    explicit ResultOrder(unsigned keyThreads);
    ~ResultOrder();
    ResultOrder(const ResultOrder&) = delete;
    ResultOrder& operator=(const ResultOrder&) = delete;

    // The permutation that sorts lines [0, count) of `store`: entry i is the
    // old index of the line that goes to place i.
    std::vector<std::uint32_t> Sorted(const ResultStore& store, std::size_t count) const;

    // As Sorted, for lines [0, sortedCount) already in order and lines
    // [sortedCount, count) to be merged in. Few new lines are placed by binary
    // search; many are sorted together with the rest.
    std::vector<std::uint32_t> Merged(const ResultStore& store, std::size_t sortedCount,
                                      std::size_t count) const;

    // Where `line` goes among the sorted lines [0, count): after every line
    // that does not sort behind it.
    std::size_t Place(const ResultStore& store, std::size_t count, std::string_view line) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
