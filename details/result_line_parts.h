#pragma once

// Name, directory and extension of a result line, taken from its native path
// bytes. The last "/" separates them; a ":" or "\" is an ordinary character
// of a name. Name and directory joined give the line back.

#include <QByteArray>

struct ResultLineParts {
    QByteArray name;       // after the last separator; the whole line without one
    QByteArray directory;  // up to and including the last separator; else empty
    // From the last "." to the end when that "." comes after the last "/", is
    // not the line's first character and does not follow "/"; else empty.
    // Compared as it stands: ".TXT" is not ".txt".
    QByteArray extension;
};

ResultLineParts SplitResultLine(const QByteArray& line);
