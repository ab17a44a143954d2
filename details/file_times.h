#pragma once

// The texts of the three file times of the information pane.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

// A moment as the pane shows it: in the system's time zone, the locale's short
// date, one blank and its long time form without a zone name; at exactly
// 00:00:00 local time the date alone. Throws std::runtime_error for a moment
// that has no local time.
QString FileTimeText(const QDateTime& moment);

// Hands the texts of the creation, modification and last-access times of the
// file at `fileName` (native bytes) to `appendText`, in that order and each as
// soon as it is made, so that on an error the texts before it have been handed
// on. A time the file system does not record gives an empty text. Nothing is
// handed on when the times cannot be read.
void ReadFileTimeTexts(const QByteArray& fileName,
                       const std::function<void(const QString&)>& appendText);
