#pragma once

// The results with their details as CSV (RFC 4180): a header row
// "path,size,modified", then one row per path with its size in bytes and its
// modification time in ISO 8601 with the local offset
// (2026-03-01T14:05:09+01:00), each row ended by CR LF. Paths keep their
// bytes; a relative one is made absolute from the working directory, so no
// path begins with "=", "+", "-" or "@", which spreadsheets take for a
// formula. A field holding a comma, a double quote, CR or LF is quoted, its
// quotes doubled. Size and time are read here, when the rows are made (a
// path deeper than PATH_MAX as the walk reached it); a file that cannot be
// read (gone since the search) gets both empty.

#include <QByteArray>
#include <QList>

QByteArray DetailsCsv(const QList<QByteArray>& paths);

// One field as RFC 4180 writes it.
QByteArray CsvField(const QByteArray& field);

// `seconds` since the epoch in local time, ISO 8601 with the offset; empty
// when the moment has no local time.
QByteArray LocalIsoTime(long long seconds);
