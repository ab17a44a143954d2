// The elapsed-time text and the local date-time number.

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <ctime>
#include <limits>
#include <map>

#include "zeit_text.h"

namespace {

constexpr double kMsPerDay = 86'400'000.0;

struct ElapsedCase {
    double milliseconds;
    const char* expected;
};

class ZeitTextTest : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(ZeitTextTest, MinutesSecondsTenths) {
    EXPECT_EQ(ZeitText(GetParam().milliseconds / kMsPerDay), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZeitTextTest,
    ::testing::Values(ElapsedCase{0, "0:0:0"}, ElapsedCase{5'300, "0:5:3"},
                      ElapsedCase{75'960, "1:15:9"},
                      ElapsedCase{3'723'400, "2:3:4"},    // 1 h 2 min 3.4 s: hours not shown
                      ElapsedCase{3'599'990, "59:59:9"},  // tenths cut, never rounded up
                      ElapsedCase{99.5, "0:0:1"},         // half a millisecond rounds up...
                      ElapsedCase{-99.5, "0:0:1"},        // ...away from zero when negative
                      ElapsedCase{99.4, "0:0:0"}, ElapsedCase{-5'300, "0:5:3"},
                      ElapsedCase{86'400'000, "0:0:0"},  // one whole day
                      ElapsedCase{86'400'000 + 61'500, "1:1:5"},
                      ElapsedCase{10 * 86'400'000.0 + 600'000, "10:0:0"}));

// Values a clock jump or a corrupt start time could produce: a text, never a crash.
TEST(ZeitTextEdges, NonFiniteAndHugeSpansGiveAText) {
    EXPECT_EQ(ZeitText(std::numeric_limits<double>::quiet_NaN()), "0:0:0");
    EXPECT_EQ(ZeitText(std::numeric_limits<double>::infinity()), "0:0:0");
    EXPECT_EQ(ZeitText(-std::numeric_limits<double>::infinity()), "0:0:0");
    const QString huge = ZeitText(1e300);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{1,2}:\\d{1,2}:\\d$")).match(huge).hasMatch())
        << huge.toStdString();
}

// The window formats the elapsed time only when ElapsedTenths changes. A
// value that missed part of the text (the minutes, the rounding of half
// milliseconds, negative spans) would leave a stale time in the panel.
TEST(ElapsedTenthsTest, DecidesTheTextOneToOne) {
    std::map<std::int64_t, QString> textOf;
    std::map<QString, std::int64_t> tenthsOf;
    const auto sample = [&](double milliseconds) {
        const double span = milliseconds / kMsPerDay;
        const std::int64_t tenths = ElapsedTenths(span);
        const QString text = ZeitText(span);
        ASSERT_GE(tenths, 0);
        ASSERT_LT(tenths, 36'000);
        const auto [byTenths, newTenths] = textOf.emplace(tenths, text);
        EXPECT_EQ(byTenths->second, text) << milliseconds << " ms";
        const auto [byText, newText] = tenthsOf.emplace(text, tenths);
        EXPECT_EQ(byText->second, tenths) << milliseconds << " ms";
    };
    for (const double from : {0.0, 59'000.0, 3'598'000.0, 86'398'000.0, -2'000.0}) {
        for (double ms = from; ms < from + 4'000; ms += 0.25) sample(ms);
    }
    sample(std::numeric_limits<double>::quiet_NaN());
    sample(std::numeric_limits<double>::infinity());
    sample(1e300);
}

TEST(DaysSince1899Test, DaysAndFractionFromTheEpoch) {
    const struct {
        QDate date;
        QTime time;
        double expected;
    } cases[] = {
        {{1899, 12, 30}, {0, 0}, 0.0},      {{1899, 12, 31}, {6, 0}, 1.25},
        {{1900, 3, 1}, {0, 0}, 61.0},       {{2000, 1, 1}, {12, 0}, 36526.5},
        {{2024, 2, 29}, {18, 0}, 45351.75},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(DaysSince1899(QDateTime(c.date, c.time)), c.expected)
            << c.date.toString(Qt::ISODate).toStdString();
    }
}

// NowLocal follows the system time zone: compared with the C library's
// local time, derived independently of Qt.
TEST(NowLocalTest, MatchesTheSystemLocalTime) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const double expected =
        static_cast<double>(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay()) +
        (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
    EXPECT_NEAR(NowLocal(), expected, 5.0 / 86400);
}

}  // namespace
