/*
 * Turns settings text into sections of lines, looks values up, changes them and writes the text
 * out again, for UTF-8 bytes and UTF-16 units alike. Parse sorts the trimmed lines into keys,
 * comments and stray text, and the other methods work on those lists in file order. Find and Set
 * share FindSection and the same name comparison, so a value set under findable names is the one
 * found later. Results of a lookup point into the stored lines and must not be kept across a
 * change.
 */
#include "ini_content.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "trimmed.h"

namespace {

constexpr unsigned kCR = 13;
constexpr unsigned kLF = 10;

// Code units compare as unsigned values: a UTF-8 byte 0xE4 is above 32 and
// stays part of the line, never a control character.
template <typename Unit>
unsigned Code(Unit unit) {
    // A plain char may be signed, and a direct cast would then turn 0xE4 into 0xFFFFFFE4; the
    // unsigned type of the same width keeps it 0xE4.
    return static_cast<unsigned>(static_cast<std::make_unsigned_t<Unit>>(unit));
}

// Only A to Z fold: "ä" must match "ä" alone, and a UTF-8 byte must never be
// folded on its own.
template <typename Unit>
unsigned Folded(Unit unit) {
    const unsigned code = Code(unit);
    return (code >= 'a' && code <= 'z') ? code - ('a' - 'A') : code;
}

template <typename Unit>
bool SameName(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b) {
    // The sizes come first because std::equal reads as many units of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](Unit x, Unit y) {
               return Folded(x) == Folded(y);
           });
}

template <typename Unit>
void AppendAscii(std::basic_string<Unit>& out, std::string_view ascii) {
    for (char c : ascii) out.push_back(static_cast<Unit>(c));
}

}  // namespace

template <typename Unit>
bool IniContent<Unit>::IsFindableName(View name) {
    return !name.empty() && Code(name.front()) != ';';
}

template <typename Unit>
IniContent<Unit> IniContent<Unit>::Parse(View text) {
    IniContent content;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t endAt = pos;
        while (endAt < text.size() && Code(text[endAt]) != kCR && Code(text[endAt]) != kLF) ++endAt;
        const View line = Trimmed(text.substr(pos, endAt - pos));
        pos = endAt;
        if (pos < text.size()) {
            const bool crlf =
                Code(text[pos]) == kCR && pos + 1 < text.size() && Code(text[pos + 1]) == kLF;
            pos += crlf ? 2 : 1;
        }
        if (line.empty()) continue;

        // A lone "[" fails the second test, so the line has at least two units here and size() - 2
        // cannot wrap. As this test precedes the split at "=", "[k=v]" opens a section named
        // "k=v".
        if (Code(line.front()) == '[' && Code(line.back()) == ']') {
            content.sections_.push_back({Text(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        auto& target =
            content.sections_.empty() ? content.preamble_ : content.sections_.back().lines;
        // Only the first "=" separates: "a=b=c" gives the key "a" with the value "b=c".
        const auto equals =
            std::find_if(line.begin(), line.end(), [](Unit unit) { return Code(unit) == '='; });
        if (Code(line.front()) == ';') {
            target.push_back({Kind::Comment, Text(line), {}});
        } else if (content.sections_.empty() || equals == line.end()) {
            // A "key=value" line before the first header lands here too: Find does not see it, but
            // Serialize writes it back.
            target.push_back({Kind::Stray, Text(line), {}});
        } else {
            const auto separator = static_cast<std::size_t>(equals - line.begin());
            target.push_back({Kind::Key, Text(Trimmed(line.substr(0, separator))),
                              Text(Trimmed(line.substr(separator + 1)))});
        }
    }
    return content;
}

template <typename Unit>
auto IniContent<Unit>::FindSection(View name) const -> const Section* {
    if (!IsFindableName(name)) return nullptr;
    const auto it = std::find_if(sections_.begin(), sections_.end(),
                                 [&](const Section& a) { return SameName<Unit>(a.name, name); });
    return it == sections_.end() ? nullptr : &*it;
}

template <typename Unit>
auto IniContent<Unit>::FindSection(View name) -> Section* {
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

template <typename Unit>
std::optional<typename IniContent<Unit>::View> IniContent<Unit>::Find(View section,
                                                                      View key) const {
    const Section* found = FindSection(section);
    // A line "=x" is stored as a key with an empty name, which an empty key would match without
    // this test.
    if (found == nullptr || !IsFindableName(key)) return std::nullopt;
    for (const Line& line : found->lines) {
        if (line.kind == Kind::Key && SameName<Unit>(line.text, key)) {
            return View(line.value);
        }
    }
    return std::nullopt;
}

template <typename Unit>
void IniContent<Unit>::Set(View section, View key, View value) {
    Section* found = FindSection(section);
    if (found == nullptr) {
        sections_.push_back({Text(section), {}});
        // Appending may move the sections in memory, so the pointer is taken only afterwards.
        found = &sections_.back();
    }
    for (Line& line : found->lines) {
        if (line.kind == Kind::Key && SameName<Unit>(line.text, key)) {
            // The key keeps its spelling from the file, and later duplicates keep their old
            // values, which Find does not reach.
            line.value = Text(value);
            return;
        }
    }
    found->lines.push_back({Kind::Key, Text(key), Text(value)});
}

template <typename Unit>
auto IniContent<Unit>::Serialize() const -> Text {
    Text out;
    auto writeLine = [&out](const Line& line) {
        out += line.text;
        if (line.kind == Kind::Key) {
            AppendAscii(out, "=");
            out += line.value;
        }
        AppendAscii(out, "\r\n");
    };
    std::for_each(preamble_.begin(), preamble_.end(), writeLine);
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (i > 0) AppendAscii(out, "\r\n");
        AppendAscii(out, "[");
        out += sections_[i].name;
        AppendAscii(out, "]\r\n");
        std::for_each(sections_[i].lines.begin(), sections_[i].lines.end(), writeLine);
    }
    return out;
}

// The member definitions are visible only here, so both unit types that the header declares extern
// must be instantiated here.
template class IniContent<char>;
template class IniContent<char16_t>;
