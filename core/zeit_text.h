#pragma once

// The date-time number behind JetztLokal (declared in u_global.h).

#include <QDateTime>

// `lokal`'s calendar date and wall-clock time as days since 30 December 1899,
// the fraction being the time of day. The time zone is not looked at: the
// wall-clock reading is what counts.
double TageSeit1899(const QDateTime& lokal);
