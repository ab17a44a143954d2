#include "zeit_text.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

constexpr double kMillisecondsPerDay = 86'400'000.0;

qint64 TagNull() {
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    return epoch;
}

}  // namespace

std::int64_t ZeitTextZehntel(double zeitspanne) {
    // Computed in double until reduced to one day: exact for whole numbers of
    // this size, and free of overflow for any finite input.
    const double rounded = std::round(zeitspanne * kMillisecondsPerDay);  // halves away from 0
    if (!std::isfinite(rounded)) return 0;
    const auto t = static_cast<std::int64_t>(std::fmod(std::fabs(rounded), kMillisecondsPerDay));
    return (t % 3'600'000) / 100;
}

QString ZeitText(double zeitspanne) {
    const std::int64_t inDerStunde = ZeitTextZehntel(zeitspanne);
    const std::int64_t minuten = inDerStunde / 600;
    const std::int64_t sekunden = inDerStunde % 600 / 10;
    const std::int64_t zehntel = inDerStunde % 10;
    // Formatted in one go, without QString's argument parsing.
    char text[32];
    const int length =
        std::snprintf(text, sizeof text, "%lld:%lld:%lld", static_cast<long long>(minuten),
                      static_cast<long long>(sekunden), static_cast<long long>(zehntel));
    return QString::fromLatin1(text, length);
}

double TageSeit1899(const QDateTime& lokal) {
    const double tage = static_cast<double>(lokal.date().toJulianDay() - TagNull());
    return tage + lokal.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
}

// The search asks for the time at every directory it enters. Qt's
// currentDateTime() calls tzset() each time, and glibc then looks the zone
// file up anew (a stat of /etc/localtime per call); localtime_r reads the
// zone once per process and gives the same local time.
double JetztLokal() {
    timespec jetzt{};
    std::tm lokal{};
    if (::clock_gettime(CLOCK_REALTIME, &jetzt) != 0 ||
        ::localtime_r(&jetzt.tv_sec, &lokal) == nullptr) {
        return TageSeit1899(QDateTime::currentDateTime());
    }
    const QDate datum(lokal.tm_year + 1900, lokal.tm_mon + 1, lokal.tm_mday);
    // A leap second (tm_sec 60) is taken as the day's last second.
    const qint64 millisekunden =
        (lokal.tm_hour * 3600LL + lokal.tm_min * 60LL + std::min(lokal.tm_sec, 59)) * 1000 +
        jetzt.tv_nsec / 1'000'000;
    return static_cast<double>(datum.toJulianDay() - TagNull()) +
           static_cast<double>(millisekunden) / kMillisecondsPerDay;
}
