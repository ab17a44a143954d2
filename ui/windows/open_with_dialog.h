#pragma once

// The Open with… dialog: headed by the file's name and type, the
// applications the desktop recommends for the file's type, with their names
// and icons (the one last chosen for the type first), and every other one
// once "Show all applications" is checked. Arrows choose, Return or a double
// click starts the chosen one with the file and records it as the last chosen
// for the type, as the desktop's own choosers do; Escape cancels.

#include <QByteArray>

class QWidget;
struct ResultMenuTexts;

// Asks and starts with the file's `mimeType` (desktop_apps.h MimeTypeOf,
// which reads the file: the caller asks for it off its thread); an
// application that cannot be started is reported in a message box. Returns
// when the dialog is closed.
void OpenWith(QWidget* parent, const QByteArray& path, const QByteArray& mimeType,
              const ResultMenuTexts& texts);
