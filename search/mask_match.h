#pragma once

// Name masks: "*" any run of characters (also none), "?" exactly one character,
// letters without regard to case (Unicode simple case folding), every other
// character, "[" included, for itself. "*.*" matches every name, also names
// without a dot. The mask is one pattern: ";" and "," are ordinary characters.
// A mask holding "/" can never name a directory entry and matches nothing.
//
// A character is a Unicode code point. A name that is not valid UTF-8 still
// matches where its bytes allow: each byte that does not decode counts as one
// character that only "?" or "*" can match.
//
// Matching is the greedy last-star method: at worst proportional to name length
// x mask length, never exponential, with a byte-wise path for ASCII names and
// masks.

#include <QString>
#include <string>
#include <string_view>

class MaskMatcher {
  public:
    explicit MaskMatcher(const QString& mask);

    // `name` is a directory entry's name in native bytes (normally UTF-8).
    bool Matches(std::string_view name) const;

  private:
    bool MatchesDecoded(std::string_view name) const;

    // The mask as case-folded code points; "*" and "?" keep their meaning.
    std::u32string folded_;
    // The same mask as bytes when every folded code point is ASCII, so ASCII
    // names can be compared without decoding.
    std::string foldedAscii_;
    bool asciiMask_ = false;
    bool matchesNothing_ = false;
};
