#pragma once

// What the program tells Qt and the desktop about itself before its first
// window: the application title, the window icon, the desktop entry its
// windows belong to, that closing the last window does not end it, and
// the language of Qt's own texts.

#include <QString>

// The id of the desktop entry the package installs (`ID.desktop`); the
// desktop matches the windows to the entry's name and icon by it.
inline constexpr char kDesktopEntryId[] = "org.example.Kelmora";

void SetUpProgram();

// Qt's own texts (the buttons and labels of the directory chooser and of
// message boxes) from Qt's translation of the language `languageCode` names; Qt's
// English where that language has none or the code names no language.
void UseQtTranslationOf(const QString& languageCode);
