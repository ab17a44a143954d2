#pragma once

// The version resource of Windows executable images (VS_VERSIONINFO): the
// fixed part's file version, the translation list and the string tables, read
// from a file, an image in memory or the resource's own bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace version_resource {

// Four 16-bit numbers A.B.C.D packed into two words, most significant first:
// ms = A << 16 | B, ls = C << 16 | D.
struct FileVersion {
    std::uint32_t ms = 0;
    std::uint32_t ls = 0;
};

// "A.B.C Build D", each number in decimal.
QString BuildText(FileVersion version);

struct StringTable {
    QString name;  // language and code page as eight hexadecimal digits
    std::vector<std::pair<QString, QString>> strings;

    // The value of the first string named `key` (letter case ignored); empty
    // when the table has none.
    QString Value(QStringView key) const;
};

struct VersionInfo {
    std::optional<FileVersion> fileVersion;
    // Each as stored: the language in the low half, the code page in the high half.
    std::vector<std::uint32_t> translations;
    std::vector<StringTable> tables;
};

// Parses the bytes of a VS_VERSIONINFO block. std::nullopt when the outer
// block itself is unusable; a damaged inner block ends only the part it
// belongs to, and what was read before it stays.
std::optional<VersionInfo> Parse(QByteArrayView resource);

// The table whose name matches the first translation (letter case ignored),
// else the first table; nullptr when there are no tables.
const StringTable* ChooseTable(const VersionInfo& info);

// The version resource of a PE image held in memory.
std::optional<VersionInfo> ReadFromImage(QByteArrayView image);
// The version resource of the PE image at `path` (native bytes).
std::optional<VersionInfo> ReadFromFile(const QByteArray& path);

}  // namespace version_resource
