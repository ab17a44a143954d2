#include "mask_match.h"

#include <QChar>
#include <QList>
#include <array>
#include <vector>

namespace {

// A byte that does not decode as UTF-8 becomes a value above every code point,
// so it can equal no character of the mask; only "?" and "*" take it.
constexpr char32_t kUndecodableBase = 0x110000;

// Longest name most file systems allow; longer names take the heap.
constexpr std::size_t kNameMax = 255;

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool IsAscii(std::string_view text) {
    unsigned char any = 0;
    for (const char c : text) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// Decodes the code point starting at `text[pos]`; `length` receives the bytes it
// took. Overlong forms, surrogates, values above U+10FFFF and cut-off sequences
// do not decode: their first byte then stands alone.
char32_t DecodeAt(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byteAt(pos);
    length = 1;
    if (lead < 0x80) return lead;

    std::size_t count = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 1, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 2, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        return kUndecodableBase + lead;
    }
    if (pos + count >= text.size()) return kUndecodableBase + lead;
    for (std::size_t i = 1; i <= count; ++i) {
        const unsigned char next = byteAt(pos + i);
        if ((next & 0xC0) != 0x80) return kUndecodableBase + lead;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return kUndecodableBase + lead;
    }
    length = count + 1;
    return value;
}

char32_t FoldCodePoint(char32_t c) { return c < kUndecodableBase ? QChar::toCaseFolded(c) : c; }

// The greedy last-star method. On a mismatch it returns to the most recent "*"
// and lets it take one more character. Earlier stars never need to take more:
// any characters they could take, the later star can take just as well.
template <typename MaskText, typename NameAt>
bool GreedyMatch(const MaskText& mask, std::size_t nameLength, NameAt nameAt) {
    constexpr std::size_t kNoStar = static_cast<std::size_t>(-1);
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t starM = kNoStar;
    std::size_t starN = 0;
    while (n < nameLength) {
        if (m < mask.size()) {
            const auto c = mask[m];
            if (c == '*') {
                starM = m++;
                starN = n;
                continue;
            }
            if (c == '?' || c == nameAt(n)) {
                ++m;
                ++n;
                continue;
            }
        }
        if (starM == kNoStar) return false;
        m = starM + 1;
        n = ++starN;
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace

MaskMatcher::MaskMatcher(const QString& mask) {
    if (mask.contains(QLatin1Char('/'))) {
        matchesNothing_ = true;
        return;
    }
    const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    for (const char32_t c : pattern.toUcs4()) {
        // Runs of stars mean the same as one and would only cost time.
        if (c == '*' && !folded_.empty() && folded_.back() == '*') continue;
        folded_.push_back(FoldCodePoint(c));
    }
    asciiMask_ = true;
    for (const char32_t c : folded_) {
        if (c >= 0x80) {
            asciiMask_ = false;
            break;
        }
        foldedAscii_.push_back(static_cast<char>(c));
    }
    if (!asciiMask_) foldedAscii_.clear();
}

bool MaskMatcher::Matches(std::string_view name) const {
    if (matchesNothing_) return false;
    if (IsAscii(name)) {
        if (asciiMask_) {
            return GreedyMatch(foldedAscii_, name.size(),
                               [name](std::size_t i) { return FoldAscii(name[i]); });
        }
        return GreedyMatch(folded_, name.size(), [name](std::size_t i) {
            return static_cast<char32_t>(FoldAscii(name[i]));
        });
    }
    return MatchesDecoded(name);
}

bool MaskMatcher::MatchesDecoded(std::string_view name) const {
    std::array<char32_t, kNameMax> onStack;
    std::vector<char32_t> onHeap;
    char32_t* decoded = onStack.data();
    if (name.size() > onStack.size()) {
        onHeap.resize(name.size());
        decoded = onHeap.data();
    }
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < name.size();) {
        std::size_t length = 0;
        decoded[count++] = FoldCodePoint(DecodeAt(name, pos, length));
        pos += length;
    }
    return GreedyMatch(folded_, count, [decoded](std::size_t i) { return decoded[i]; });
}
