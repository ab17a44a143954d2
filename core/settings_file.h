#pragma once

// Access to a settings file of sections and keys. Opening reads the whole
// file and closes it again; every write rewrites the whole file at once from
// what this opening read plus the writes made through it. Nothing is held
// open between calls.
//
// A rewrite keeps the encoding that was found (UTF-8 without or with its
// byte-order mark, UTF-16 LE or BE with or without theirs; DetectEncoding)
// and writes the lines in this
// form: the lines before the first section, then each section as "[name]"
// followed by its lines, keys as key=value, comments and lines that carry no
// setting as read (trimmed), one empty line between two sections. Every
// line, the last one included, ends with CR LF.
//
// The rewrite replaces the file atomically (ReplaceFile): a failed write
// leaves the old file as it was. A symbolic link stays a link and its target
// is rewritten; the file's permission bits, owner and group stay. A rewrite
// that would give the bytes the file already holds (as this opening read
// them, or as its last write left them) is not done.

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <variant>

#include "ini_content.h"
#include "ini_encoding.h"

// A settings file that exists but cannot be read, or cannot be rewritten.
// The message names the file and the reason.
class SettingsFileError : public std::runtime_error {
  public:
    explicit SettingsFileError(const QString& message);
    QString Meldung() const;
};

// One key to write: WriteStrings.
struct IniValue {
    QString section;
    QString key;
    QString value;
    // When set, what a UTF-8 file gets in place of `value`'s UTF-8: a path
    // whose bytes are not UTF-8 keeps them (ReadBytes). A UTF-16 file gets
    // `value`.
    std::optional<QByteArray> bytes;
};

class SettingsFile {
  public:
    // Reads the file `fileName`. A missing file gives an empty content (the
    // first write creates it); one that exists but cannot be read, or holds
    // zero bytes without being UTF-16, throws SettingsFileError.
    explicit SettingsFile(const QString& fileName);

    // The value of `key` in `section`, `standard` when either is missing. A
    // value of two or more characters enclosed in the same quotation mark,
    // " or ', comes without those two.
    QString ReadString(const QString& section, const QString& key, const QString& standard) const;

    // The value's bytes as ReadString finds it: in a UTF-8 file exactly as
    // they stand, also where they are not UTF-8 (a path); in a UTF-16 file
    // the UTF-8 of its text. Empty when missing.
    QByteArray ReadBytes(const QString& section, const QString& key) const;

    // Sets the value and rewrites the file at once. Throws SettingsFileError
    // when the rewrite fails (this opening then keeps its old content), and
    // std::invalid_argument for names and values the file could not give
    // back: an empty name or one beginning with ";", a key containing "="
    // or beginning or ending with a character of code 0 to 32, a key
    // beginning with "[" whose value ends in "]", any line break or zero
    // character. A rewrite that would give the bytes the file already holds
    // is not done.
    void WriteString(const QString& section, const QString& key, const QString& value);

    // Sets the values in their order and rewrites the file once: the same
    // bytes as one WriteString per value, with one replace instead of
    // several. All are checked before any is set; on a failure none is.
    void WriteStrings(std::initializer_list<IniValue> values);

  private:
    void Store(const QByteArray& bytes);

    QString fileName_;
    IniEncoding encoding_ = IniEncoding::Utf8;
    // What the file holds as far as this opening knows; nothing when missing.
    std::optional<QByteArray> fileBytes_;
    std::variant<IniContent<char>, IniContent<char16_t>> content_;
};
