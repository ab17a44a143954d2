#pragma once

// A name or text line shown as one line of a list or of the information pane.

#include <QString>

// `text` with every character that would break the line or draw nothing
// (line feed, carriage return, the other control characters but the tab,
// the Unicode line and paragraph separators) shown as U+FFFD, one for one;
// so a file named "two\nlines.txt" shows whole on one line, its break
// visible. Only for showing: the bytes of the name stay what every action
// uses.
QString OneLine(QString text);
