#pragma once

// The encodings a settings file may come in, recognised by its byte-order
// mark or, for UTF-16 without one, by its zero bytes, and the conversions
// between file bytes, the file's code units and QString.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

// Unlesbar: text with zero bytes that is no UTF-16 (UTF-32, binary data,
// UTF-8 with zero bytes); reading it as UTF-8 and rewriting it would lose it.
enum class IniKodierung {
    Utf8,
    Utf8Bom,
    Utf16LE,
    Utf16BE,
    Utf16LEOhneBom,
    Utf16BEOhneBom,
    Unlesbar
};

// A file with a byte-order mark is in that mark's encoding; one without a
// mark and without zero bytes is UTF-8, whatever its bytes. A file without a
// mark that holds zero bytes is UTF-16 in the byte order where they stand as
// the high byte of a unit when its byte count is even, no unit is U+0000 and
// at least half of its units are below U+0100 (a settings file's names,
// brackets and line ends are); otherwise it is Unlesbar.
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
// when the encoding has one, so that ErkenneKodierung finds `kodierung` again:
// text without a mark that would be taken for another encoding gets an empty
// line in front (text that begins like a mark); UTF-16 text without a mark
// that would still not be recognised (too few units below U+0100 after a
// write) gets its mark, so that it stays readable.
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
