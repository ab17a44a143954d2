// The size text: each unit computed from the previous unit's rounded value,
// halves to even, at most two decimals, the locale's decimal separator.

#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>

#include "datei_groesse.h"

namespace {

struct SizeCase {
    double bytes;
    const char* point;  // under a locale with a decimal point
    const char* comma;  // under a locale with a decimal comma
};

class DateiGroesseTable : public testing::TestWithParam<SizeCase> {
  protected:
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

INSTANTIATE_TEST_SUITE_P(
    Cases, DateiGroesseTable,
    testing::Values(SizeCase{0, "0 B", "0 B"}, SizeCase{1018, "1018 B", "1018 B"},
                    // 1019 / 1024 = 0.995..., which rounds up to a whole kilobyte.
                    SizeCase{1019, "1 KB", "1 KB"}, SizeCase{1023, "1 KB", "1 KB"},
                    SizeCase{1024, "1 KB", "1 KB"}, SizeCase{1536, "1.5 KB", "1,5 KB"},
                    SizeCase{3000, "2.93 KB", "2,93 KB"},
                    // Its kilobyte value rounds to 1024, which is no kilobyte value.
                    SizeCase{1048575, "1 MB", "1 MB"},
                    // 1017.58 KB is 0.99 MB after rounding: no megabyte value.
                    SizeCase{1042000, "1017.58 KB", "1017,58 KB"},
                    // 1.125 KB exactly: the half goes to the even neighbour, 1.12.
                    SizeCase{1152, "1.12 KB", "1,12 KB"},
                    // 1.375 KB: the half goes up to the even 1.38.
                    SizeCase{1408, "1.38 KB", "1,38 KB"},
                    // 1000 KB: no group separator in either locale.
                    SizeCase{1024000, "1000 KB", "1000 KB"},
                    SizeCase{1610612736, "1.5 GB", "1,5 GB"},
                    SizeCase{std::ldexp(1.0, 40), "1 TB", "1 TB"},
                    SizeCase{std::ldexp(1.0, 50), "1024 TB", "1024 TB"},
                    SizeCase{std::ldexp(1.0, 51), "2048 TB", "2048 TB"},
                    SizeCase{9223372036854775807.0, "8388608 TB", "8388608 TB"}));

TEST_P(DateiGroesseTable, PointLocale) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(DateiGroesse(GetParam().bytes), GetParam().point);
}

TEST_P(DateiGroesseTable, CommaLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(DateiGroesse(GetParam().bytes), GetParam().comma);
}

}  // namespace
