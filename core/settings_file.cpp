/*
 * Keeps a parsed copy of the settings file in memory and answers lookups from it alone, as bytes
 * or as UTF-16 units depending on the detected encoding. The constructor reads, detects and parses
 * in that order, since the encoding chooses which kind of IniContent is built. A write checks its
 * values, sets them in a copy of the content, encodes the copy and passes it to Store. Store keeps
 * fileBytes_ and encoding_ in step with what the file holds, and the next write relies on both.
 */
#include "settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <optional>
#include <system_error>

#include "platform/regular_file.h"
#include "replace_file.h"

namespace {

QString ReadError(const QString& fileName, const QString& reason) {
    // One call places both arguments; with chained calls a "%2" inside the file name would be
    // taken for the place of the reason.
    return QStringLiteral("The file %1 cannot be read: %2").arg(fileName, reason);
}

QString WriteError(const QString& fileName, const QString& reason) {
    return QStringLiteral("The file %1 cannot be written: %2").arg(fileName, reason);
}

// The whole file; nothing when it does not exist. Only a regular file is read:
// a FIFO or a device under the settings name would block or never end.
std::optional<QByteArray> ReadWhole(const QString& fileName) {
    const regular_file::Opened placeFile =
        regular_file::Open(AT_FDCWD, QFile::encodeName(fileName).constData());
    // Only ENOENT counts as missing. Taking another error for an empty file would let the next
    // write replace settings that were merely unreadable.
    if (placeFile.error == ENOENT) return std::nullopt;
    if (placeFile.error != 0)
        throw SettingsFileError(ReadError(fileName, qt_error_string(placeFile.error)));
    // No error and yet not opened: the name exists but is no regular file, and its status tells a
    // directory from the other kinds.
    if (!placeFile.opened()) {
        throw SettingsFileError(ReadError(fileName, S_ISDIR(placeFile.status.st_mode)
                                                        ? qt_error_string(EISDIR)
                                                        : QStringLiteral("Not a regular file")));
    }
    const int fd = placeFile.fd.get();
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t bytesRead = ::read(fd, buffer, sizeof buffer);
        if (bytesRead == 0) return bytes;
        if (bytesRead < 0) {
            // A signal interrupted the call before it delivered data, so the read is repeated; a
            // short read is no end either, only 0 is.
            if (errno == EINTR) continue;
            throw SettingsFileError(ReadError(fileName, qt_error_string(errno)));
        }
        bytes.append(buffer, static_cast<qsizetype>(bytesRead));
    }
}

template <typename Unit>
std::basic_string_view<Unit> WithoutQuotes(std::basic_string_view<Unit> entry) {
    // The length check keeps a lone quotation mark from matching itself as both ends. So "a" in
    // double quotes gives a, a single " stays, and "" gives the empty text. Only one pair goes:
    // marks further inside remain.
    if (entry.size() >= 2 && entry.front() == entry.back() &&
        (entry.front() == Unit('"') || entry.front() == Unit('\''))) {
        return entry.substr(1, entry.size() - 2);
    }
    return entry;
}

// A zero character would make the file one that is refused when read.
bool HasLineBreakOrNul(const QString& text) {
    return text.contains(QChar(u'\r')) || text.contains(QChar(u'\n')) ||
           text.contains(QChar(u'\0'));
}

void CheckWritable(const QString& section, const QString& key, const QString& value) {
    auto findable = [](const QString& name) {
        return !name.isEmpty() && !name.startsWith(QChar(u';'));
    };
    auto noEdgeBlanks = [](const QString& name) {
        return name.front().unicode() > 32 && name.back().unicode() > 32;
    };
    // This check must come before noEdgeBlanks, whose front() and back() need a key that is not
    // empty.
    if (!findable(section) || !findable(key)) {
        throw std::invalid_argument("settings names must not be empty or begin with ';'");
    }
    if (key.contains(QChar(u'=')) || !noEdgeBlanks(key)) {
        throw std::invalid_argument(
            "a settings key must not contain '=' nor begin or end with a blank or control "
            "character");
    }
    // "[k=v]" would read back as a section header (a line is trimmed of
    // codes 0 to 32 before it is looked at).
    qsizetype endAt = value.size();
    while (endAt > 0 && value[endAt - 1].unicode() <= 32) --endAt;
    // With key "[k" and value "v] " the loop leaves endAt at 2, so the bracket is found and the
    // pair refused. A value of blanks alone ends at 0, where no character may be looked at.
    if (key.startsWith(QChar(u'[')) && endAt > 0 && value[endAt - 1] == QChar(u']')) {
        throw std::invalid_argument(
            "a settings key beginning with '[' cannot take a value ending in ']'");
    }
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value)) {
        throw std::invalid_argument(
            "settings names and values must not contain line breaks or zero characters");
    }
}

}  // namespace

SettingsFileError::SettingsFileError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

QString SettingsFileError::Meldung() const { return QString::fromStdString(what()); }

SettingsFile::SettingsFile(const QString& fileName) : fileName_(fileName) {
    fileBytes_ = ReadWhole(fileName);
    // A missing file is parsed like an empty one, but fileBytes_ stays unset and equals no byte
    // array, so Store does not skip the first write.
    const QByteArray bytes = fileBytes_.value_or(QByteArray());
    encoding_ = DetectEncoding(bytes);
    if (encoding_ == IniEncoding::Unreadable) {
        throw SettingsFileError(ReadError(
            fileName, QStringLiteral("zero bytes in text that is not UTF-16 (UTF-32 or binary "
                                     "data?); save it as UTF-8 or UTF-16")));
    }
    if (IsUtf16(encoding_)) {
        if (bytes.size() % 2 != 0) {
            throw SettingsFileError(
                ReadError(fileName, QStringLiteral("UTF-16 text with an odd number of bytes")));
        }
        content_ = IniContent<char16_t>::Parse(FileUnits<char16_t>(bytes, encoding_));
    } else {
        content_ = IniContent<char>::Parse(FileUnits<char>(bytes, encoding_));
    }
}

QString SettingsFile::ReadString(const QString& section, const QString& key,
                                 const QString& standard) const {
    return std::visit(
        [&](const auto& content) {
            using Unit = typename std::decay_t<decltype(content)>::Text::value_type;
            const auto entry = content.Find(ToUnits<Unit>(section), ToUnits<Unit>(key));
            return entry ? ToText(WithoutQuotes(*entry)) : standard;
        },
        content_);
}

QByteArray SettingsFile::ReadBytes(const QString& section, const QString& key) const {
    if (const auto* utf8 = std::get_if<IniContent<char>>(&content_)) {
        const auto entry = utf8->Find(ToUnits<char>(section), ToUnits<char>(key));
        if (!entry) return {};
        const std::string_view unquoted = WithoutQuotes(*entry);
        // Copies the bytes out, because the view points into content_, which a later write
        // replaces.
        return QByteArray(unquoted.data(), static_cast<qsizetype>(unquoted.size()));
    }
    return ReadString(section, key, {}).toUtf8();
}

void SettingsFile::WriteString(const QString& section, const QString& key, const QString& value) {
    WriteStrings({{section, key, value}});
}

void SettingsFile::WriteStrings(std::initializer_list<IniValue> values) {
    // A value given as bytes is checked as those bytes, one character each.
    for (const IniValue& entry : values) {
        CheckWritable(entry.section, entry.key,
                      entry.bytes ? QString::fromLatin1(*entry.bytes) : entry.value);
    }
    std::visit(
        [&](auto& content) {
            using Unit = typename std::decay_t<decltype(content)>::Text::value_type;
            // All changes go into a copy, which becomes the content only after Store has returned.
            // An exception on the way therefore leaves lookups with the old values.
            auto updated = content;
            for (const IniValue& entry : values) {
                auto valueUnits = ToUnits<Unit>(entry.value);
                // The branch is resolved per instantiation: a std::string can be assigned only
                // where the units are char.
                if constexpr (std::is_same_v<Unit, char>) {
                    if (entry.bytes) valueUnits = entry.bytes->toStdString();
                }
                updated.Set(ToUnits<Unit>(entry.section), ToUnits<Unit>(entry.key), valueUnits);
            }
            Store(Encode(updated.Serialize(), encoding_));
            content = std::move(updated);
        },
        content_);
}

void SettingsFile::Store(const QByteArray& bytes) {
    // The file already holds these bytes: a rewrite would change nothing, and
    // on a full disk it would fail for nothing.
    if (bytes == fileBytes_) return;
    try {
        ReplaceFile(fileName_, bytes);
    } catch (const std::system_error& e) {
        throw SettingsFileError(WriteError(fileName_, QString::fromLocal8Bit(e.code().message())));
    }
    // Reached only when the replace succeeded. Set any earlier, it would make a retry after a
    // failure look like an unchanged file and be skipped.
    fileBytes_ = bytes;
    // UTF-16 without a mark may have got one to stay recognisable (Encode).
    if (IsUtf16(encoding_)) encoding_ = DetectEncoding(bytes);
}
