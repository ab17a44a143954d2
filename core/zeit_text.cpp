#include "zeit_text.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

constexpr double kMillisecondsPerDay = 86'400'000.0;

qint64 DayZero() {
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    return epoch;
}

}  // namespace

std::int64_t ElapsedTenths(double zeitspanne) {
    // Computed in double until reduced to one day: exact for whole numbers of
    // this size, and free of overflow for any finite input.
    const double rounded = std::round(zeitspanne * kMillisecondsPerDay);  // halves away from 0
    if (!std::isfinite(rounded)) return 0;
    const auto t = static_cast<std::int64_t>(std::fmod(std::fabs(rounded), kMillisecondsPerDay));
    return (t % 3'600'000) / 100;
}

QString ZeitText(double zeitspanne) {
    const std::int64_t withinHour = ElapsedTenths(zeitspanne);
    const std::int64_t minutes = withinHour / 600;
    const std::int64_t seconds = withinHour % 600 / 10;
    const std::int64_t tenths = withinHour % 10;
    // Formatted in one go, without QString's argument parsing.
    char text[32];
    const int length =
        std::snprintf(text, sizeof text, "%lld:%lld:%lld", static_cast<long long>(minutes),
                      static_cast<long long>(seconds), static_cast<long long>(tenths));
    return QString::fromLatin1(text, length);
}

double DaysSince1899(const QDateTime& local) {
    const double days = static_cast<double>(local.date().toJulianDay() - DayZero());
    return days + local.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
}

// The search asks for the time at every directory it enters. Qt's
// currentDateTime() calls tzset() each time, and glibc then looks the zone
// file up anew (a stat of /etc/localtime per call); localtime_r reads the
// zone once per process and gives the same local time.
double NowLocal() {
    timespec now{};
    std::tm local{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        ::localtime_r(&now.tv_sec, &local) == nullptr) {
        return DaysSince1899(QDateTime::currentDateTime());
    }
    const QDate datum(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // A leap second (tm_sec 60) is taken as the day's last second.
    const qint64 milliseconds =
        (local.tm_hour * 3600LL + local.tm_min * 60LL + std::min(local.tm_sec, 59)) * 1000 +
        now.tv_nsec / 1'000'000;
    return static_cast<double>(datum.toJulianDay() - DayZero()) +
           static_cast<double>(milliseconds) / kMillisecondsPerDay;
}
