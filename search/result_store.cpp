#include "result_store.h"

void ResultStore::Append(std::string_view bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    ends_.push_back(bytes_.size());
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

std::string_view ResultStore::BytesAt(std::size_t index) const {
    const std::size_t start = StartOf(index);
    return {bytes_.data() + start, ends_[index] - start};
}

QString ResultStore::TextAt(std::size_t index) const {
    const std::string_view bytes = BytesAt(index);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
