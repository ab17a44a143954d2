// Meldung: which texts become lines, and the tone before the box.

#include <gtest/gtest.h>

#include <chrono>

#include "message_box_catcher.h"
#include "toolkit_routines.h"

namespace {

struct LineCase {
    const char* name;
    QString line1, line2, line3;
    QString shown;
};

class MeldungLines : public testing::TestWithParam<LineCase> {};

// Everything up to the last non-empty text is shown; empty texts before it
// stay as empty lines, empty texts after it add nothing.
TEST_P(MeldungLines, ShowsUpToTheLastNonEmptyText) {
    const LineCase& c = GetParam();
    MessageBoxCatcher catcher;
    Meldung(false, c.line1, c.line2, c.line3);
    EXPECT_EQ(catcher.MessageTexts(), QStringList{c.shown});
}

INSTANTIATE_TEST_SUITE_P(
    Table, MeldungLines,
    testing::Values(LineCase{"OneLine", "eins", "", "", "eins"},
                    LineCase{"TwoLines", "eins", "zwei", "", "eins\nzwei"},
                    LineCase{"ThreeLines", "eins", "zwei", "drei", "eins\nzwei\ndrei"},
                    LineCase{"MiddleEmpty", "eins", "", "drei", "eins\n\ndrei"},
                    LineCase{"OnlySecond", "", "zwei", "", "\nzwei"},
                    LineCase{"OnlyThird", "", "", "drei", "\n\ndrei"},
                    LineCase{"BlankIsNotEmpty", "eins", " ", "", "eins\n "},
                    LineCase{"LineEndInsideAText", "a\r\nb", "c", "", "a\nb\nc"}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(Meldung, NothingToSayShowsNoBox) {
    MessageBoxCatcher catcher;
    const auto start = std::chrono::steady_clock::now();
    Meldung(true, QString(), QString(), QString());
    EXPECT_TRUE(catcher.Boxes().empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

// The tone has ended when the box appears: the box comes no earlier than the
// tone's 250 ms after the call.
TEST(Meldung, ToneEndsBeforeTheBoxAppears) {
    MessageBoxCatcher catcher;
    const auto start = std::chrono::steady_clock::now();
    Meldung(true, QStringLiteral("Fehler"), QString(), QString());
    ASSERT_EQ(catcher.Boxes().size(), 1U);
    EXPECT_GE(catcher.Boxes().front().shownAt - start, std::chrono::milliseconds(250));
    EXPECT_EQ(catcher.MessageTexts(), QStringList{QStringLiteral("Fehler")});
}

}  // namespace
