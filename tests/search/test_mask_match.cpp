// Name masks against names as a directory listing gives them (native bytes).

#include <gtest/gtest.h>

#include <string>

#include "mask_match.h"

namespace {

struct MaskCase {
    const char* mask;  // UTF-8
    std::string name;  // native bytes
    bool matches;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << '"' << c.mask << "\" vs \"";
    for (const char ch : c.name) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7F) {
            *os << ch;
        } else {
            *os << "\\x" << std::hex << static_cast<int>(byte) << std::dec;
        }
    }
    *os << '"';
}

class MaskMatchTable : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskMatchTable, MatchesAsExpected) {
    const MaskCase& c = GetParam();
    EXPECT_EQ(MaskMatcher(QString::fromUtf8(c.mask)).Matches(c.name), c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskMatchTable,
    testing::Values(
        // Letters without regard to case; the rest of the name must be used up.
        MaskCase{"*.exe", "a.exe", true}, MaskCase{"*.exe", "B.EXE", true},
        MaskCase{"*.exe", ".exe", true}, MaskCase{"*.exe", "a.exe.bak", false},
        MaskCase{"*.exe", "exe", false}, MaskCase{"*.txt", "a.txt.txt", true},
        MaskCase{"*.txt", "a.txtx", false}, MaskCase{"README", "readme", true},
        // "*.*" is every name, also one without a dot; "*" likewise.
        MaskCase{"*.*", "noext", true}, MaskCase{"*.*", "a.b", true},
        MaskCase{"*.*", ".hidden", true}, MaskCase{"*", "anything at all", true},
        // Stars take any run, also none; runs of stars are one star.
        MaskCase{"a*b*c", "abc", true}, MaskCase{"a*b*c", "aXbYc", true},
        MaskCase{"a*b*c", "acb", false}, MaskCase{"a**b", "ab", true}, MaskCase{"*ab", "aab", true},
        MaskCase{"*a*", "bbb", false},
        // "?" is exactly one character, a code point and not a byte.
        MaskCase{"?", "a", true}, MaskCase{"?", "ab", false}, MaskCase{"a?", "a", false},
        MaskCase{"?", "\xC3\xA4", true},          // ä, two bytes
        MaskCase{"?", "\xE2\x82\xAC", true},      // €, three bytes
        MaskCase{"?", "\xF0\x9F\x98\x80", true},  // an emoji, four bytes
        MaskCase{"??.txt", "\xC3\xA4\xC3\xB6.txt", true}, MaskCase{"??.txt", "a.txt", false},
        // Unicode simple case folding, in the mask and in the name.
        MaskCase{"*.ÄRZ", "x.\xC3\xA4rz", true}, MaskCase{"*.ärz", "X.\xC3\x84RZ", true},
        MaskCase{"ΩMEGA", "\xCF\x89mega", true},
        MaskCase{"k*", "\xE2\x84\xAA-kelvin", true},  // KELVIN SIGN folds to k
        MaskCase{"\xE2\x84\xAA*", "K", true}, MaskCase{"*.ärz", "x.arz", false},
        // Every other character stands for itself.
        MaskCase{"[ab].txt", "[ab].txt", true}, MaskCase{"[ab].txt", "a.txt", false},
        MaskCase{"a;b", "a;b", true}, MaskCase{"a;b", "a", false}, MaskCase{"a;b", "b", false},
        MaskCase{"a,b", "a,b", true}, MaskCase{"a,b", "b", false}, MaskCase{"a b", "a b", true},
        MaskCase{"a.b", "aXb", false},
        // A mask holding "/" names no directory entry; an empty mask no name.
        MaskCase{"a/b", "a/b", false}, MaskCase{"*/*", "x", false}, MaskCase{"/", "/", false},
        MaskCase{"", "a", false},
        // Bytes that are not UTF-8: each is one character only "?" and "*" take.
        MaskCase{"*.txt", "a\xFF.txt", true}, MaskCase{"a?.txt", "a\xFF.txt", true},
        MaskCase{"a.txt", "a\xFF.txt", false}, MaskCase{"a?.txt", "a\xFF\xFE.txt", false},
        MaskCase{"a??.txt", "a\xFF\xFE.txt", true},
        MaskCase{"??", "\xE2\x82", true},  // cut-off sequence: two characters
        MaskCase{"?", "\xE2\x82", false}, MaskCase{"??", "\xC0\xAF", true},  // overlong form of "/"
        MaskCase{"???", "\xED\xA0\x80", true},                               // an encoded surrogate
        MaskCase{"\xEF\xBF\xBD", "\xFF", false},  // U+FFFD in the mask is a character
        MaskCase{"?x", "\xEF\xBB\xBFx", true},    // a leading U+FEFF is a character too
        MaskCase{"x", "\xEF\xBB\xBFx", false}));

// The greedy method returns to the last star only; a backtracking matcher
// would take exponential time on these.
TEST(MaskMatchCost, PathologicalMasksFinish) {
    const std::string manyA(100000, 'a');
    EXPECT_FALSE(MaskMatcher(QStringLiteral("*a*a*a*a*a*b")).Matches(manyA));
    EXPECT_TRUE(MaskMatcher(QStringLiteral("*a*a*a*a*a*b")).Matches(manyA + "b"));

    std::string manyUmlauts;
    for (int i = 0; i < 20000; ++i) manyUmlauts += "\xC3\xA4";
    EXPECT_FALSE(MaskMatcher(QString::fromUtf8("*Ä*Ä*Ä*Ä*Ä*b")).Matches(manyUmlauts + "\xFF"));
    EXPECT_TRUE(MaskMatcher(QString::fromUtf8("*Ä*Ä*Ä*Ä*Ä*?")).Matches(manyUmlauts + "\xFF"));
}

}  // namespace
