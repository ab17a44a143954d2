#pragma once

// Writes small Windows PE images (PE32 or PE32+) with one .rsrc section that
// holds a version resource, so the version reader can be tested on images
// with chosen contents, and damaged on purpose at known offsets.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace pe_builder {

struct StringTable {
    QString name;  // e.g. "040904B0"
    std::vector<std::pair<QString, QString>> strings;
};

struct VersionBlockContent {
    std::uint32_t fileVersionMs = 0x00010002;
    std::uint32_t fileVersionLs = 0x00030004;
    // Language in the low half, code page in the high half; empty: no VarFileInfo.
    std::vector<std::uint32_t> translations;
    std::vector<StringTable> tables;  // empty: no StringFileInfo
};

// The VS_VERSIONINFO block.
QByteArray VersionBlock(const VersionBlockContent& resource);

// One block of the version tree, for hand-made damaged trees: header, key,
// value and children, each padded to 32 bits.
QByteArray Block(const QString& key, std::uint16_t valueLength, std::uint16_t type,
                 const QByteArray& value, const std::vector<QByteArray>& children);

enum class Format { Pe32, Pe32Plus };

struct Image {
    QByteArray bytes;
    // File offsets of the parts a test may damage.
    qsizetype optionalHeader = 0;
    qsizetype sectionTable = 0;
    qsizetype resourceRoot = 0;      // type directory
    qsizetype versionTypeEntry = 0;  // the RT_VERSION entry of the type directory
    qsizetype dataEntry = 0;
    qsizetype versionBlock = 0;
    // Offset within the optional header of the resource data directory entry.
    qsizetype resourceDirectoryEntry = 0;
};

// An image whose resource section holds `versionBlock` as its RT_VERSION
// resource (type directory with RT_ICON before RT_VERSION, name 1, language
// 0x409).
Image BuildImage(const QByteArray& versionBlock, Format format);

void PutU16(QByteArray& bytes, qsizetype at, std::uint16_t value);
void PutU32(QByteArray& bytes, qsizetype at, std::uint32_t value);

// Writes `bytes` to `path`; false on any failure.
bool WriteFile(const QString& path, const QByteArray& bytes);

}  // namespace pe_builder
