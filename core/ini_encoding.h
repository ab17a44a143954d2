#pragma once

// The encodings a settings file may come in, recognised by its byte-order
// mark or, for UTF-16 without one, by its zero bytes, and the conversions
// between file bytes, the file's code units and QString.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

// Unreadable: text with zero bytes that is no UTF-16 (UTF-32, binary data,
// UTF-8 with zero bytes); reading it as UTF-8 and rewriting it would lose it.
enum class IniEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Utf16LENoBom, Utf16BENoBom, Unreadable };

// A file with a byte-order mark is in that mark's encoding; one without a
// mark and without zero bytes is UTF-8, whatever its bytes. A file without a
// mark that holds zero bytes is UTF-16 in the byte order where they stand as
// the high byte of a unit when its byte count is even, no unit is U+0000 and
// at least half of its units are below U+0100 (a settings file's names,
// brackets and line ends are); otherwise it is Unreadable.
IniEncoding DetectEncoding(const QByteArray& bytes);

bool IsUtf16(IniEncoding encoding);

// The code units after the byte-order mark: bytes for the UTF-8 encodings,
// 16-bit units for UTF-16 (the byte count after the mark must then be even).
template <typename Unit>
std::basic_string<Unit> FileUnits(const QByteArray& bytes, IniEncoding encoding);
template <>
std::string FileUnits<char>(const QByteArray& bytes, IniEncoding encoding);
template <>
std::u16string FileUnits<char16_t>(const QByteArray& bytes, IniEncoding encoding);

// The file bytes for `text` in `encoding`, with the byte-order mark exactly
// when the encoding has one, so that DetectEncoding finds `encoding` again:
// text without a mark that would be taken for another encoding gets an empty
// line in front (text that begins like a mark); UTF-16 text without a mark
// that would still not be recognised (too few units below U+0100 after a
// write) gets its mark, so that it stays readable.
QByteArray Encode(std::string_view text, IniEncoding encoding);
QByteArray Encode(std::u16string_view text, IniEncoding encoding);

// QString <-> code units. UTF-16 units are copied as they are, so a value
// with a lone surrogate or a leading U+FEFF survives unchanged; UTF-8 is
// decoded as a file name is (file_name_text.h), so a leading U+FEFF stays.
template <typename Unit>
std::basic_string<Unit> ToUnits(const QString& text);
template <>
std::string ToUnits<char>(const QString& text);
template <>
std::u16string ToUnits<char16_t>(const QString& text);
QString ToText(std::string_view text);
QString ToText(std::u16string_view text);
