#pragma once

// Saving the results list: as a text file, every line that names a file, in
// the list's order, each followed by "\n", as the native path bytes are; or
// those paths with their size and modification time as CSV (details_csv.h).

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class QWidget;
class ResultListBox;
struct ResultMenuTexts;

QByteArray ResultListContent(const ResultListBox& list);

// The lines that name a file, in the list's order.
QList<QByteArray> ResultListPaths(const ResultListBox& list);

enum class ListFormat { Paths, Details };

// Asks for the file to save to; an empty name means the user cancelled. The
// default is the desktop's save dialog; tests put their own in.
using SaveNameChooser =
    std::function<QString(QWidget* parent, const QString& title, const QString& proposed)>;

// Installs `chooser` (an empty one restores the save dialog) and returns the
// one it replaces.
SaveNameChooser SetSaveNameChooser(SaveNameChooser chooser);

// Asks for a file name and replaces that file's content with the list at
// once (a crash leaves the old file or the new one, never a mixture). A
// failure is shown in a message box; the list and an existing file stay.
// The paths are taken before the dialog, the details once a name is chosen.
void SaveResultList(QWidget* parent, const ResultListBox& list, const ResultMenuTexts& texts,
                    ListFormat format = ListFormat::Paths);
