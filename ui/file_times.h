#pragma once

// The three time lines of the information pane.

#include <QByteArray>
#include <QDateTime>
#include <QString>

class RichMemo;

// A moment as the pane shows it: in the system's time zone, the locale's short
// date, one blank and its long time form without a zone name; at exactly
// 00:00:00 local time the date alone. Throws std::runtime_error for a moment
// that has no local time.
QString FileTimeText(const QDateTime& moment);

// Appends "Erstellt", "Geändert" and "Letzter Zugriff" for the file at
// `fileName` (native bytes), or nothing when its times cannot be read. A file
// system that records no birth time leaves the first label alone on its line.
void ReportFileTimes(RichMemo& pane, const QByteArray& fileName);
