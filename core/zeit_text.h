#pragma once

// The elapsed-time text of the main window and the local date-time number
// it is measured with.

#include <QDateTime>
#include <QString>
#include <cstdint>

// Elapsed time as "minutes:seconds:tenths"; `zeitspanne` is in days.
QString ZeitText(double zeitspanne);

// The current local date-time as days since 30 December 1899.
double NowLocal();

// `local`'s calendar date and wall-clock time as days since 30 December 1899,
// the fraction being the time of day. The time zone is not looked at: the
// wall-clock reading is what counts.
double DaysSince1899(const QDateTime& local);

// All that ZeitText shows of `zeitspanne` (days): the span rounded to whole
// milliseconds, cut to tenths of a second within its hour, 0 .. 35999; 0 for
// a span that is not finite. Equal values give equal texts, so a caller
// asking often can format only when the value changes.
std::int64_t ElapsedTenths(double zeitspanne);
