#pragma once

// The parsed content of a settings file, kept in the file's own code units
// (UTF-8 bytes or UTF-16 units) so that a rewrite reproduces every line the
// write does not touch unit for unit, even when the bytes are not valid UTF-8.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

template <typename Unit>
class IniContent {
  public:
    using Text = std::basic_string<Unit>;
    using View = std::basic_string_view<Unit>;

    // Splits at CR LF, lone LF and lone CR; trims codes 0 to 32 from each line
    // and drops the lines that are then empty.
    static IniContent Parse(View text);

    // The stored value (quotes included) of the first matching key of the
    // first matching section; nothing when either is missing. Names compare
    // without regard to the case of A to Z only; an empty name or one
    // beginning with ";" is never found.
    std::optional<View> Find(View section, View key) const;

    // Replaces the value of the key Find would give, or appends the key at
    // the end of the first matching section, or appends the section with the
    // key at the end. Both names must be findable (IsFindableName).
    void Set(View section, View key, View value);

    // The rewrite form: the lines before the first section, then each section
    // as "[name]" and its lines, keys as key=value, one empty line between two
    // sections. Every line, the last included, ends with CR LF.
    Text Serialize() const;

    // True for names that Find can find: not empty, not beginning with ";".
    static bool IsFindableName(View name);

  private:
    enum class Kind { Key, Comment, Stray };
    struct Line {
        Kind kind;
        Text text;   // the whole trimmed line for comments and stray lines; the key otherwise
        Text value;  // key lines only
    };
    struct Section {
        Text name;
        std::vector<Line> lines;
    };

    Section* FindSection(View name);
    const Section* FindSection(View name) const;

    // Lines before the first section header: comments and stray text.
    std::vector<Line> preamble_;
    std::vector<Section> sections_;
};

extern template class IniContent<char>;
extern template class IniContent<char16_t>;
