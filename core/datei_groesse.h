#pragma once

// The size text of the status line and the information pane.

#include <QString>

// Byte count to "n B", "n KB", "n MB", "n GB" or "n TB" with at most two
// decimals, the decimal separator that of the locale in force (QLocale()).
QString DateiGroesse(double value);
