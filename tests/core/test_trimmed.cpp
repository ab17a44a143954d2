// Trimmed: the one trimming rule of the settings file's lines and of the
// main window's directory and mask fields.

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <string_view>

#include "trimmed.h"

namespace {

using namespace std::string_view_literals;

// All units of `units`, embedded NULs too.
QString Units(std::u16string_view units) {
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
}

struct TrimCase {
    const char* name;
    QString text;
    QString trimmed;
};

// Every case holds for the QString form and for the same text as UTF-8 bytes:
// a unit above 32 is never taken for a blank, whatever character it is part of.
class Trim : public testing::TestWithParam<TrimCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, Trim,
    testing::Values(TrimCase{"Nothing", QString(), QString()},
                    TrimCase{"Empty", QStringLiteral(""), QString()},
                    TrimCase{"OnlyBlanks", QStringLiteral(" \t\r\n "), QString()},
                    TrimCase{"Codes0To32AtBothEnds", Units(u"\u0001\u001F /tmp \u0000\u0020"sv),
                             QStringLiteral("/tmp")},
                    TrimCase{"InsideUntouched", QStringLiteral("\t*.t xt\t"),
                             QStringLiteral("*.t xt")},
                    TrimCase{"DeleteAndNoBreakSpaceStay", Units(u" \u007F*.txt\u00A0 "sv),
                             Units(u"\u007F*.txt\u00A0"sv)},
                    TrimCase{"NonAsciiAtTheEndsStays", Units(u" \u00E4\U0001F600 "sv),
                             Units(u"\u00E4\U0001F600"sv)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(Trim, SameRuleForQStringAndUtf8Bytes) {
    const TrimCase& c = GetParam();
    EXPECT_EQ(Trimmed(c.text), c.trimmed);
    const QByteArray utf8 = c.text.toUtf8();
    const std::string_view bytes = Trimmed(std::string_view(utf8.constData(), utf8.size()));
    EXPECT_EQ(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())), c.trimmed);
}

}  // namespace
