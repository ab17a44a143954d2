#pragma once

// The program's own artwork, shipped inside the program as Qt resources.

#include <QIcon>
#include <QPixmap>

// The logo of the splash and about windows, 96 x 95 pixels.
QPixmap ProgramLogo();

// The icon every window carries.
QIcon ProgramIcon();
