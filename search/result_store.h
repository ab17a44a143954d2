#pragma once

// The result lines kept compactly: one contiguous buffer of the lines' bytes
// plus one end offset per line, so a line costs its own bytes and 8 more. The
// bytes are the file's native path (normally UTF-8, but any bytes a name may
// hold); the text shown is decoded only when asked for. Both arrays grow in
// place where the system allows (PodBuffer), so a walk that adds millions of
// lines does not copy them again at each growth.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pod_buffer.h"

class ResultStore {
  public:
    std::size_t Count() const { return ends_.size(); }

    void Append(std::string_view bytes);
    // The line becomes line `index`; every line from there moves down by one.
    void Insert(std::size_t index, std::string_view bytes);
    // Every later line moves up by one.
    void Remove(std::size_t index);
    // Gives the memory back, too.
    void Clear();
    // Every line, in two block copies and no work per line: a snapshot of a
    // million lines that another thread may read while this store changes.
    ResultStore Copy() const;
    // Line i becomes the former line order[i]; lines from order.size() on stay
    // where they are. `order` is a permutation of 0 .. order.size()-1. Needs
    // the memory of a second copy while it runs, and no more afterwards.
    void Permute(const std::vector<std::uint32_t>& order);

    // Valid until the store changes. `index` < Count().
    std::string_view BytesAt(std::size_t index) const;
    // The bytes decoded as UTF-8, U+FFFD for bytes that are not.
    QString TextAt(std::size_t index) const;

  private:
    std::size_t StartOf(std::size_t index) const { return index == 0 ? 0 : ends_[index - 1]; }

    PodBuffer<char> bytes_;
    PodBuffer<std::uint64_t> ends_;
};
