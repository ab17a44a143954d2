#include "result_store.h"

void ResultStore::Append(std::string_view bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    ends_.push_back(bytes_.size());
}

void ResultStore::Insert(std::size_t index, std::string_view bytes) {
    const std::size_t start = StartOf(index);
    bytes_.insert(bytes_.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin(), bytes.end());
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(index), start + bytes.size());
    for (std::size_t i = index + 1; i < ends_.size(); ++i) ends_[i] += bytes.size();
}

void ResultStore::Remove(std::size_t index) {
    const std::size_t start = StartOf(index);
    const std::size_t length = ends_[index] - start;
    bytes_.erase(bytes_.begin() + static_cast<std::ptrdiff_t>(start),
                 bytes_.begin() + static_cast<std::ptrdiff_t>(start + length));
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = index; i < ends_.size(); ++i) ends_[i] -= length;
}

void ResultStore::Clear() {
    std::vector<char>().swap(bytes_);
    std::vector<std::uint64_t>().swap(ends_);
}

void ResultStore::Permute(const std::vector<std::uint32_t>& order) {
    std::vector<char> bytes;
    bytes.reserve(bytes_.size());
    std::vector<std::uint64_t> ends;
    ends.reserve(ends_.size());
    for (const std::uint32_t from : order) {
        const std::string_view line = BytesAt(from);
        bytes.insert(bytes.end(), line.begin(), line.end());
        ends.push_back(bytes.size());
    }
    const std::size_t rest = StartOf(order.size());
    bytes.insert(bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(rest), bytes_.end());
    ends.insert(ends.end(), ends_.begin() + static_cast<std::ptrdiff_t>(order.size()), ends_.end());
    bytes_.swap(bytes);
    ends_.swap(ends);
}

std::string_view ResultStore::BytesAt(std::size_t index) const {
    const std::size_t start = StartOf(index);
    return {bytes_.data() + start, ends_[index] - start};
}

QString ResultStore::TextAt(std::size_t index) const {
    const std::string_view bytes = BytesAt(index);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
