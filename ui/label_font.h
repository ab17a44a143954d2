#pragma once

// The face of the splash and about windows' labels.

#include <QFont>

// "Arial Rounded MT Bold" `pixelHeight` pixels high where it is installed;
// elsewhere the system's bold sans-serif face, the nearest look it has.
QFont RundeSchrift(int pixelHeight);
