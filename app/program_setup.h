#pragma once

// What the program tells Qt and the desktop about itself before its first
// window: the application title, the window icon, the desktop entry its
// windows belong to, and that closing the last window does not end it.

// The id of the desktop entry the package installs (`ID.desktop`); the
// desktop matches the windows to the entry's name and icon by it.
inline constexpr char kDesktopEntryId[] = "org.example.Kelmora";

void ProgrammEinrichten();
