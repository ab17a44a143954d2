#pragma once

// Saving the results list: as a text file, every line that names a file, in
// the list's order, each followed by "\n", as the native path bytes are; or
// those paths with their size and modification time as CSV (details_csv.h).

#include <QByteArray>
#include <QString>
#include <functional>

class QObject;
class QWidget;
class ResultListBox;
struct ResultMenuTexts;

// The lines that name a file, in the list's order, each followed by "\n".
QByteArray ResultListContent(const ResultListBox& list);

enum class ListFormat { Paths, Details };

// Asks for the file to save to; an empty name means the user cancelled. The
// default is the program's save dialog (file_dialog_run.h); tests put their
// own in.
using SaveNameChooser =
    std::function<QString(QWidget* parent, const QString& title, const QString& proposed)>;

// Installs `chooser` (an empty one restores the save dialog) and returns the
// one it replaces, empty for the save dialog.
SaveNameChooser SetSaveNameChooser(SaveNameChooser chooser);

// Asks for a file name and replaces that file's content with the list (a
// crash leaves the old file or the new one, never a mixture). The lines are
// taken before the dialog, as one copy of the list's store; the details are
// read and the file is written after it, off this thread, as questions in the
// lane of the target folder's mount (file_system_questions.h) whose slots
// `owner` holds; `settled` runs each time one of them has been answered. A
// failure is shown in a message box; the list and an existing file stay.
// When the folder does not answer at once, a message says so and another
// one says how the save ended.
void SaveResultList(QWidget* parent, const ResultListBox& list, const ResultMenuTexts& texts,
                    ListFormat format, QObject& owner, const std::function<void()>& settled);
