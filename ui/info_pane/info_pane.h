#pragma once

// The content of the information pane for one line of the results list: the
// name as a bold centred heading, directory, size, the three file times, the
// attribute word, and by the extension the ten version strings, the first
// lines of a text file, or a note that no preview is available.

#include <QByteArray>
#include <QString>

class RichMemo;
struct FileDetails;

// Rebuilds `pane` from `details`. When the gathering was ended by an error,
// the lines gathered before it are drawn and the error is raised again; what
// was appended stays.
void ShowFileDetails(RichMemo& pane, const FileDetails& details);

// What the pane shows of `resultLine` while its file does not answer: the
// heading and the directory, which the line itself gives, then `note`.
void ShowFileDetailsPending(RichMemo& pane, const QByteArray& resultLine, const QString& note);
