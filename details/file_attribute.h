#pragma once

// The one attribute word of the information pane.

#include <QByteArray>
#include <QString>
#include <cstdint>

// The bits are tested in the order 0x01, 0x02, 0x04, 0x08, 0x20, 0x10 and each
// one set replaces the word: the last of them that applies names the file.
QString AttributeWord(std::uint32_t attributes);

// The word for the entry at `fileName` (native bytes), or "Error reading
// attributes of " and the path when it cannot be looked up.
QString FileAttribute(const QByteArray& fileName);
