/*
 * Keeps all lines back to back in one byte buffer, with ends_[i] the offset just past line i, so a
 * line starts where its predecessor ends. Edits change both arrays together. Appending touches
 * only the tail, while inserting and removing shift the end of every later line.
 */
#include "result_store.h"

#include "file_name_text.h"

void ResultStore::Append(std::string_view bytes) {
    bytes_.Append(bytes.data(), bytes.size());
    ends_.PushBack(bytes_.size());
}

void ResultStore::Insert(std::size_t index, std::string_view bytes) {
    const std::size_t start = StartOf(index);
    bytes_.Insert(start, bytes.data(), bytes.size());
    const std::uint64_t end = start + bytes.size();
    ends_.Insert(index, &end, 1);
    // With ends 3 and 5, inserting 4 bytes at index 1 stores the end 7 and turns the old 5 into 9.
    for (std::size_t i = index + 1; i < ends_.size(); ++i) ends_[i] += bytes.size();
}

void ResultStore::Remove(std::size_t index) {
    const std::size_t start = StartOf(index);
    // Taken before the erasures, after which ends_[index] belongs to the next line.
    const std::size_t length = ends_[index] - start;
    bytes_.Erase(start, length);
    ends_.Erase(index, 1);
    for (std::size_t i = index; i < ends_.size(); ++i) ends_[i] -= length;
}

void ResultStore::Clear() {
    bytes_.Release();
    ends_.Release();
}

ResultStore ResultStore::Copy() const {
    ResultStore copy;
    copy.bytes_.Reserve(bytes_.size());
    copy.bytes_.Append(bytes_.data(), bytes_.size());
    copy.ends_.Reserve(ends_.size());
    copy.ends_.Append(ends_.data(), ends_.size());
    return copy;
}

void ResultStore::Permute(const std::vector<std::uint32_t>& order) {
    PodBuffer<char> bytes;
    bytes.Reserve(bytes_.size());
    PodBuffer<std::uint64_t> ends;
    ends.Reserve(ends_.size());
    for (const std::uint32_t from : order) {
        const std::string_view line = BytesAt(from);
        bytes.Append(line.data(), line.size());
        ends.PushBack(bytes.size());
    }
    // The lines past the order can keep their old end offsets, because reordering the lines before
    // them leaves the total length of those unchanged.
    const std::size_t rest = StartOf(order.size());
    bytes.Append(bytes_.data() + rest, bytes_.size() - rest);
    ends.Append(ends_.data() + order.size(), ends_.size() - order.size());
    bytes_ = std::move(bytes);
    ends_ = std::move(ends);
}

std::string_view ResultStore::BytesAt(std::size_t index) const {
    const std::size_t start = StartOf(index);
    return {bytes_.data() + start, ends_[index] - start};
}

QString ResultStore::TextAt(std::size_t index) const {
    const std::string_view bytes = BytesAt(index);
    return FileNameText(bytes);
}
