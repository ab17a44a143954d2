#pragma once

// File names and paths as text.

#include <QByteArrayView>
#include <QString>

// `bytes` decoded as UTF-8, as QFile::decodeName does (each byte that does not
// decode becomes U+FFFD), except that a leading U+FEFF stays. Qt takes it for
// a byte-order mark and drops it; at the start of a file name it is a
// character, and without it the text names another file.
QString FileNameText(QByteArrayView bytes);
