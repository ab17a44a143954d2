#pragma once

// The encodings a settings file may come in, recognised by its byte-order
// mark, and the conversions between file bytes, the file's code units and
// QString.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

enum class IniKodierung { Utf8, Utf8Bom, Utf16LE, Utf16BE };

// A file without a byte-order mark counts as UTF-8, whatever its bytes.
IniKodierung ErkenneKodierung(const QByteArray& bytes);

bool IstUtf16(IniKodierung kodierung);

// The code units after the byte-order mark: bytes for the UTF-8 encodings,
// 16-bit units for UTF-16 (the byte count after the mark must then be even).
template <typename Unit>
std::basic_string<Unit> DateiEinheiten(const QByteArray& bytes, IniKodierung kodierung);
template <>
std::string DateiEinheiten<char>(const QByteArray& bytes, IniKodierung kodierung);
template <>
std::u16string DateiEinheiten<char16_t>(const QByteArray& bytes, IniKodierung kodierung);

// The file bytes for `text` in `kodierung`, with the byte-order mark exactly
// when the encoding has one, so that ErkenneKodierung finds `kodierung` again
// (for UTF-8 without a mark, text that begins like a mark gets an empty line
// in front).
QByteArray Kodiere(std::string_view text, IniKodierung kodierung);
QByteArray Kodiere(std::u16string_view text, IniKodierung kodierung);

// QString <-> code units. UTF-16 units are copied as they are, so a value
// with a lone surrogate or a leading U+FEFF survives unchanged.
template <typename Unit>
std::basic_string<Unit> ZuEinheiten(const QString& text);
template <>
std::string ZuEinheiten<char>(const QString& text);
template <>
std::u16string ZuEinheiten<char16_t>(const QString& text);
QString ZuText(std::string_view text);
QString ZuText(std::u16string_view text);
