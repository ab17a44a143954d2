#include "zeit_text.h"

#include <QDate>
#include <cmath>
#include <cstdint>

#include "u_global.h"

namespace {

constexpr double kMillisecondsPerDay = 86'400'000.0;

}  // namespace

QString ZeitText(double zeitspanne) {
    // Computed in double until reduced to one day: exact for whole numbers of
    // this size, and free of overflow for any finite input.
    const double rounded = std::round(zeitspanne * kMillisecondsPerDay);  // halves away from 0
    if (!std::isfinite(rounded)) return QStringLiteral("0:0:0");
    const auto t = static_cast<std::int64_t>(std::fmod(std::fabs(rounded), kMillisecondsPerDay));
    const std::int64_t minuten = (t % 3'600'000) / 60'000;
    const std::int64_t sekunden = (t % 60'000) / 1000;
    const std::int64_t zehntel = (t % 1000) / 100;
    return QStringLiteral("%1:%2:%3").arg(minuten).arg(sekunden).arg(zehntel);
}

double TageSeit1899(const QDateTime& lokal) {
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    const double tage = static_cast<double>(lokal.date().toJulianDay() - epoch);
    return tage + lokal.time().msecsSinceStartOfDay() / kMillisecondsPerDay;
}

double JetztLokal() { return TageSeit1899(QDateTime::currentDateTime()); }
