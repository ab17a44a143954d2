#include "result_line_parts.h"

ResultLineParts SplitResultLine(const QByteArray& line) {
    qsizetype lastSeparator = -1;
    for (qsizetype i = line.size() - 1; i >= 0 && lastSeparator < 0; --i) {
        const char c = line[i];
        if (c == '/' || c == '\\' || c == ':') lastSeparator = i;
    }
    ResultLineParts parts;
    parts.directory = line.left(lastSeparator + 1);
    parts.name = line.mid(lastSeparator + 1);
    const qsizetype dot = line.lastIndexOf('.');
    if (dot > lastSeparator && dot > 0 && line[dot - 1] != '/' && line[dot - 1] != '\\') {
        parts.extension = line.mid(dot);
    }
    return parts;
}
