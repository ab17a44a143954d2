// The mask matcher against a slow reference that is easy to check by eye:
// recursive over code points with a memo table, decoding UTF-8 by the table
// of well-formed byte sequences, folding case with the same Unicode simple
// case folding. Every mask and name must get the same answer from both.
//
// Input: the mask's UTF-8 bytes, a NUL byte, the name's bytes (without a NUL
// the input is both). Sizes are bounded, so a matcher that is worse than
// proportional to name length x mask length shows up as a time-out.

#include <QChar>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "mask_match.h"

namespace {

constexpr std::size_t kMaxMaskBytes = 96;
constexpr std::size_t kMaxNameBytes = 1024;

bool InRange(std::string_view bytes, std::size_t at, unsigned low, unsigned high) {
    if (at >= bytes.size()) return false;
    const auto b = static_cast<unsigned char>(bytes[at]);
    return b >= low && b <= high;
}

// Length of the well-formed UTF-8 sequence starting at `at`, or 0.
std::size_t WellFormedLength(std::string_view bytes, std::size_t at) {
    const auto b = static_cast<unsigned char>(bytes[at]);
    auto tail = [&](std::size_t n) {
        for (std::size_t i = 1; i <= n; ++i) {
            if (!InRange(bytes, at + i, 0x80, 0xBF)) return false;
        }
        return true;
    };
    if (b <= 0x7F) return 1;
    if (b >= 0xC2 && b <= 0xDF) return tail(1) ? 2 : 0;
    if (b == 0xE0) return InRange(bytes, at + 1, 0xA0, 0xBF) && tail(2) ? 3 : 0;
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return tail(2) ? 3 : 0;
    if (b == 0xED) return InRange(bytes, at + 1, 0x80, 0x9F) && tail(2) ? 3 : 0;
    if (b == 0xF0) return InRange(bytes, at + 1, 0x90, 0xBF) && tail(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3) return tail(3) ? 4 : 0;
    if (b == 0xF4) return InRange(bytes, at + 1, 0x80, 0x8F) && tail(3) ? 4 : 0;
    return 0;
}

// The code point of a sequence WellFormedLength accepted. Decoded by hand:
// QString::fromUtf8 drops a leading U+FEFF, which in a file name is a character.
char32_t DecodeWellFormed(std::string_view sequence) {
    constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = static_cast<unsigned char>(sequence[0]) & kLeadBits[sequence.size()];
    for (const char next : sequence.substr(1)) {
        value = (value << 6) | (static_cast<unsigned char>(next) & 0x3F);
    }
    return value;
}

// The name's characters; nullopt stands for a byte that does not decode.
std::vector<std::optional<char32_t>> Characters(std::string_view bytes) {
    std::vector<std::optional<char32_t>> characters;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = WellFormedLength(bytes, at);
        if (length == 0) {
            characters.push_back(std::nullopt);
            ++at;
            continue;
        }
        characters.push_back(DecodeWellFormed(bytes.substr(at, length)));
        at += length;
    }
    return characters;
}

class Reference {
  public:
    Reference(std::vector<char32_t> mask, std::vector<std::optional<char32_t>> name)
        : mask_(std::move(mask)),
          name_(std::move(name)),
          memo_((mask_.size() + 1) * (name_.size() + 1), -1) {}

    bool Matches() { return From(0, 0); }

  private:
    bool From(std::size_t m, std::size_t n) {
        signed char& known = memo_[m * (name_.size() + 1) + n];
        if (known < 0) known = Decide(m, n) ? 1 : 0;
        return known == 1;
    }

    bool Decide(std::size_t m, std::size_t n) {
        if (m == mask_.size()) return n == name_.size();
        if (mask_[m] == '*') return From(m + 1, n) || (n < name_.size() && From(m, n + 1));
        if (n == name_.size()) return false;
        const bool same =
            name_[n] && QChar::toCaseFolded(*name_[n]) == QChar::toCaseFolded(mask_[m]);
        return (mask_[m] == '?' || same) && From(m + 1, n + 1);
    }

    std::vector<char32_t> mask_;
    std::vector<std::optional<char32_t>> name_;
    std::vector<signed char> memo_;
};

bool ReferenceMatches(const QString& mask, std::string_view name) {
    if (mask.contains(u'/')) return false;
    if (mask == u"*.*") return true;
    const QList<uint> points = mask.toUcs4();
    return Reference(std::vector<char32_t>(points.begin(), points.end()), Characters(name))
        .Matches();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = input.find('\0');
    std::string_view maskBytes = input.substr(0, nul);
    std::string_view name = nul == input.npos ? input : input.substr(nul + 1);
    maskBytes = maskBytes.substr(0, kMaxMaskBytes);
    name = name.substr(0, kMaxNameBytes);

    const QString mask =
        QString::fromUtf8(maskBytes.data(), static_cast<qsizetype>(maskBytes.size()));
    const bool matches = MaskMatcher(mask).Matches(name);
    if (matches != ReferenceMatches(mask, name)) {
        std::fprintf(stderr, "mask matcher says %s, the reference the opposite\n",
                     matches ? "match" : "no match");
        std::abort();
    }
    return 0;
}
