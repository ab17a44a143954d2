/*
 * Turns settings text into sections of typed lines and back, so that one value can be looked up or
 * replaced while comments and lines of no known form keep their place. Parse files each line under
 * the section opened last, or in the preamble before the first; Find and Set reach those lists
 * through FindSection, and Serialize writes them out. Content and order survive a round trip, the
 * layout does not: blank lines, spaces around '=' and the kind of line end are not stored.
 */
#include "ini_inhalt.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "getrimmt.h"

namespace {

constexpr unsigned kCR = 13;
constexpr unsigned kLF = 10;

// Code units compare as unsigned values: a UTF-8 byte 0xE4 is above 32 and
// stays part of the line, never a control character.
template <typename Unit>
unsigned Code(Unit unit) {
    // Without the unsigned type of the same width in between, a signed char would be
    // sign-extended: 0xE4 is -28 and would become 4294967268 instead of 228.
    return static_cast<unsigned>(static_cast<std::make_unsigned_t<Unit>>(unit));
}

// Only A to Z fold: "ä" must match "ä" alone, and a UTF-8 byte must never be
// folded on its own.
template <typename Unit>
unsigned Gefaltet(Unit unit) {
    const unsigned code = Code(unit);
    return (code >= 'a' && code <= 'z') ? code - ('a' - 'A') : code;
}

template <typename Unit>
bool GleicherName(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b) {
    // The sizes must be compared first, as std::equal reads `b` for the full length of `a`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](Unit x, Unit y) {
               return Gefaltet(x) == Gefaltet(y);
           });
}

template <typename Unit>
void AppendAscii(std::basic_string<Unit>& out, std::string_view ascii) {
    for (char c : ascii) out.push_back(static_cast<Unit>(c));
}

}  // namespace

template <typename Unit>
bool IniInhalt<Unit>::IsFindableName(View name) {
    // Parse keeps an empty key (from "=x") or a section such as "[;a]", but lookups refuse such
    // names.
    return !name.empty() && Code(name.front()) != ';';
}

template <typename Unit>
IniInhalt<Unit> IniInhalt<Unit>::Parse(View text) {
    IniInhalt inhalt;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t ende = pos;
        while (ende < text.size() && Code(text[ende]) != kCR && Code(text[ende]) != kLF) ++ende;
        const View zeile = Getrimmt(text.substr(pos, ende - pos));
        pos = ende;
        if (pos < text.size()) {
            const bool crlf =
                Code(text[pos]) == kCR && pos + 1 < text.size() && Code(text[pos + 1]) == kLF;
            pos += crlf ? 2 : 1;
        }
        if (zeile.empty()) continue;

        // A lone "[" fails the second test, so the line has at least two units here and size() - 2
        // cannot wrap. The name is not trimmed again: "[ a ]" is named " a ".
        if (Code(zeile.front()) == '[' && Code(zeile.back()) == ']') {
            inhalt.abschnitte_.push_back({Text(zeile.substr(1, zeile.size() - 2)), {}});
            continue;
        }
        // Chosen anew for each line, because adding a section may move the ones already stored.
        auto& ziel =
            inhalt.abschnitte_.empty() ? inhalt.vorspann_ : inhalt.abschnitte_.back().zeilen;
        const auto gleich =
            std::find_if(zeile.begin(), zeile.end(), [](Unit unit) { return Code(unit) == '='; });
        if (Code(zeile.front()) == ';') {
            ziel.push_back({Art::Kommentar, Text(zeile), {}});
        } else if (inhalt.abschnitte_.empty() || gleich == zeile.end()) {
            ziel.push_back({Art::Fremd, Text(zeile), {}});
        } else {
            // The first '=' separates: "a = b=c" gives key "a" and value "b=c".
            const auto trenn = static_cast<std::size_t>(gleich - zeile.begin());
            ziel.push_back({Art::Schluessel, Text(Getrimmt(zeile.substr(0, trenn))),
                            Text(Getrimmt(zeile.substr(trenn + 1)))});
        }
    }
    return inhalt;
}

template <typename Unit>
auto IniInhalt<Unit>::FindSection(View name) const -> const Abschnitt* {
    if (!IsFindableName(name)) return nullptr;
    const auto it = std::find_if(abschnitte_.begin(), abschnitte_.end(), [&](const Abschnitt& a) {
        return GleicherName<Unit>(a.name, name);
    });
    // With repeated sections the first one wins. The pointer holds only until abschnitte_ grows.
    return it == abschnitte_.end() ? nullptr : &*it;
}

template <typename Unit>
auto IniInhalt<Unit>::FindSection(View name) -> Abschnitt* {
    return const_cast<Abschnitt*>(std::as_const(*this).FindSection(name));
}

template <typename Unit>
std::optional<typename IniInhalt<Unit>::View> IniInhalt<Unit>::Find(View section, View key) const {
    const Abschnitt* abschnitt = FindSection(section);
    if (abschnitt == nullptr || !IsFindableName(key)) return std::nullopt;
    for (const Zeile& zeile : abschnitt->zeilen) {
        if (zeile.art == Art::Schluessel && GleicherName<Unit>(zeile.text, key)) {
            // The view points into the stored line, so a later Set of this key can invalidate it.
            return View(zeile.wert);
        }
    }
    return std::nullopt;
}

template <typename Unit>
void IniInhalt<Unit>::Set(View section, View key, View value) {
    Abschnitt* abschnitt = FindSection(section);
    if (abschnitt == nullptr) {
        abschnitte_.push_back({Text(section), {}});
        abschnitt = &abschnitte_.back();
    }
    for (Zeile& zeile : abschnitt->zeilen) {
        if (zeile.art == Art::Schluessel && GleicherName<Unit>(zeile.text, key)) {
            zeile.wert = Text(value);
            return;
        }
    }
    // Reached only for a new key; an existing one keeps its place and its stored spelling.
    abschnitt->zeilen.push_back({Art::Schluessel, Text(key), Text(value)});
}

template <typename Unit>
auto IniInhalt<Unit>::Serialize() const -> Text {
    Text out;
    auto zeileAus = [&out](const Zeile& zeile) {
        out += zeile.text;
        if (zeile.art == Art::Schluessel) {
            AppendAscii(out, "=");
            out += zeile.wert;
        }
        AppendAscii(out, "\r\n");
    };
    std::for_each(vorspann_.begin(), vorspann_.end(), zeileAus);
    for (std::size_t i = 0; i < abschnitte_.size(); ++i) {
        // Parse drops blank lines, so this separator does not pile up over repeated loading and
        // saving.
        if (i > 0) AppendAscii(out, "\r\n");
        AppendAscii(out, "[");
        out += abschnitte_[i].name;
        AppendAscii(out, "]\r\n");
        std::for_each(abschnitte_[i].zeilen.begin(), abschnitte_[i].zeilen.end(), zeileAus);
    }
    return out;
}

// The member templates are defined in this file alone, so other files can link only against these
// two instantiations.
template class IniInhalt<char>;
template class IniInhalt<char16_t>;
