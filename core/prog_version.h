#pragma once

// This program's own version as shown and stored in the settings file.

#include <QString>

// "A.B.C Build D" of this program's own version.
QString ProgVersionLesen();
// ProgVersion as shown and stored: ProgVersionLesen and " / 64-Bit".
QString ProgVersionText();
