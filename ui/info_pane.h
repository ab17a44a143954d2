#pragma once

// The content of the information pane for one line of the results list: the
// name as a bold centred heading, directory, size, the three file times, the
// attribute word, and by the extension the ten version strings, the first
// lines of a text file, or a note that no preview is available.

#include <QByteArray>

class RichMemo;

// Rebuilds `pane` for `resultLine`, the line's native path bytes; every lookup
// goes through those bytes, so names that are not UTF-8 still find their file.
// The pane is cleared only after the size and version strings have been
// read. A text file that cannot be opened or read throws PreviewError; what
// was appended before stays.
void ShowFileInfo(RichMemo& pane, const QByteArray& resultLine);
