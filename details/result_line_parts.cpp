#include "result_line_parts.h"

ResultLineParts SplitResultLine(const QByteArray& line) {
    // Only "/" separates: a colon or a backslash is part of a name here
    // ("Screenshot 12:00:00.png", mail folders "1234.host:2,S").
    const qsizetype lastSeparator = line.lastIndexOf('/');
    ResultLineParts parts;
    parts.directory = line.left(lastSeparator + 1);
    parts.name = line.mid(lastSeparator + 1);
    const qsizetype dot = line.lastIndexOf('.');
    if (dot > lastSeparator + 1) parts.extension = line.mid(dot);
    return parts;
}
