/*
 * Builds the version tree from the inside out, since a block can state its length only after its
 * children are in place. BuildImage() then puts the finished tree behind a small resource
 * directory, pads that to a section and appends it to a header area of fixed size. Numbers are
 * written little-endian on any host. The offsets returned with the image follow from the same
 * fixed layout, so a change to the layout has to be made in both places.
 */
#include "pe_builder.h"

#include <QFile>
#include <QtEndian>

namespace pe_builder {
namespace {

// An offset within the section becomes an RVA by adding 0x1000 and a file offset by adding 0x200:
// the version block at 0x60 has RVA 0x1060 and file offset 0x260.
constexpr std::uint32_t kSectionRva = 0x1000;
constexpr qsizetype kSectionFileOffset = 0x200;
constexpr qsizetype kFileAlignment = 0x200;

// Counts from the start of the array, which fits the whole tree because each child begins at a
// multiple of 4 in its parent.
void PadTo4(QByteArray& bytes) {
    while (bytes.size() % 4 != 0) bytes.append('\0');
}

// One 16-bit unit per QChar plus a zero unit, so "1.2" takes 8 bytes.
QByteArray Utf16z(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        bytes.append(unit, 2);
    }
    bytes.append(2, '\0');
    return bytes;
}

QByteArray StringBlock(const QString& key, const QString& value) {
    // The length of a text value counts 16-bit units with the terminator, not bytes: 4 for "1.2".
    return Block(key, static_cast<std::uint16_t>(value.size() + 1), 1, Utf16z(value), {});
}

}  // namespace

// Overwrites bytes that exist already and never grows the array, so `at` plus the width must lie
// within it.
void PutU16(QByteArray& bytes, qsizetype at, std::uint16_t value) {
    qToLittleEndian<quint16>(value, bytes.data() + at);
}

void PutU32(QByteArray& bytes, qsizetype at, std::uint32_t value) {
    qToLittleEndian<quint32>(value, bytes.data() + at);
}

// For the key "Key" and the text "1.2", 6 bytes of header and 8 of key are padded from 14 to 16,
// and the 8 bytes of value bring the length to 24.
QByteArray Block(const QString& key, std::uint16_t valueLength, std::uint16_t type,
                 const QByteArray& value, const std::vector<QByteArray>& children) {
    QByteArray block(6, '\0');
    block.append(Utf16z(key));
    PadTo4(block);
    block.append(value);
    for (const QByteArray& child : children) {
        PadTo4(block);
        block.append(child);
    }
    // Padding behind a child is added by the parent, so it counts in the parent's length and not
    // in the child's. The field has 16 bits, so a block has to stay below 65536 bytes.
    PutU16(block, 0, static_cast<std::uint16_t>(block.size()));
    PutU16(block, 2, valueLength);
    PutU16(block, 4, type);
    return block;
}

QByteArray VersionBlock(const VersionBlockContent& resource) {
    QByteArray fixed(52, '\0');
    PutU32(fixed, 0, 0xFEEF04BD);
    PutU32(fixed, 4, 0x00010000);
    // The default halves 0x00010002 and 0x00030004 read as version 1.2.3.4.
    PutU32(fixed, 8, resource.fileVersionMs);
    PutU32(fixed, 12, resource.fileVersionLs);
    PutU32(fixed, 16, resource.fileVersionMs);  // product version
    PutU32(fixed, 20, resource.fileVersionLs);

    std::vector<QByteArray> children;
    if (!resource.tables.empty()) {
        std::vector<QByteArray> tables;
        for (const StringTable& table : resource.tables) {
            std::vector<QByteArray> strings;
            for (const auto& [key, value] : table.strings)
                strings.push_back(StringBlock(key, value));
            tables.push_back(Block(table.name, 0, 1, {}, strings));
        }
        children.push_back(Block(QStringLiteral("StringFileInfo"), 0, 1, {}, tables));
    }
    if (!resource.translations.empty()) {
        QByteArray pairs(static_cast<qsizetype>(resource.translations.size() * 4), '\0');
        qsizetype at = 0;
        for (const std::uint32_t translation : resource.translations) {
            // Little-endian order puts the language first: 0x04B00409 is stored as 09 04 B0 04.
            PutU32(pairs, at, translation);
            at += 4;
        }
        const QByteArray var = Block(QStringLiteral("Translation"),
                                     static_cast<std::uint16_t>(pairs.size()), 0, pairs, {});
        children.push_back(Block(QStringLiteral("VarFileInfo"), 0, 1, {}, {var}));
    }
    return Block(QStringLiteral("VS_VERSION_INFO"), 52, 0, fixed, children);
}

Image BuildImage(const QByteArray& versionBlock, Format format) {
    const bool plus = format == Format::Pe32Plus;
    // The two sizes differ by 16 bytes; both end with 16 directory entries of 8 bytes.
    const qsizetype optionalSize = plus ? 240 : 224;

    // Resource section: type directory (RT_ICON, RT_VERSION), one name
    // directory both types share, one language directory, the data entry,
    // then the version block.
    QByteArray rsrc(0x60, '\0');
    // A directory is 16 bytes plus 8 for each entry, which gives the offsets used below: 0 + 32 =
    // 0x20, 0x20 + 24 = 0x38, 0x38 + 24 = 0x50, and the 16-byte data entry ends at 0x60.
    PutU16(rsrc, 0x0E, 2);  // type directory: two id entries
    PutU32(rsrc, 0x10, 3);  // RT_ICON
    // The high bit marks an offset to another directory; the language entry leaves it out because
    // it leads to the data entry.
    PutU32(rsrc, 0x14, 0x80000000 | 0x20);
    PutU32(rsrc, 0x18, 16);  // RT_VERSION
    PutU32(rsrc, 0x1C, 0x80000000 | 0x20);
    PutU16(rsrc, 0x20 + 0x0E, 1);  // name directory
    PutU32(rsrc, 0x30, 1);
    PutU32(rsrc, 0x34, 0x80000000 | 0x38);
    PutU16(rsrc, 0x38 + 0x0E, 1);  // language directory
    PutU32(rsrc, 0x48, 0x409);
    PutU32(rsrc, 0x4C, 0x50);
    // Directory offsets count from the start of the section, but the data entry holds an RVA.
    PutU32(rsrc, 0x50, kSectionRva + 0x60);  // data entry: RVA, size
    PutU32(rsrc, 0x54, static_cast<std::uint32_t>(versionBlock.size()));
    rsrc.append(versionBlock);
    // Taken before the padding: the headers give both the real size and the padded one, for
    // example 0x204 and 0x400.
    const auto rsrcSize = static_cast<std::uint32_t>(rsrc.size());
    while (rsrc.size() % kFileAlignment != 0) rsrc.append('\0');

    // All headers have to fit into these 0x200 bytes. In the larger format the section table
    // starts at 64 + 24 + 240 = 328 and its one 40-byte entry ends at 368.
    QByteArray image(kSectionFileOffset, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    const qsizetype pe = 0x40;
    PutU32(image, 0x3C, pe);
    // The explicit length keeps the two zero bytes, at which a plain C string would end.
    image.replace(pe, 4, QByteArray("PE\0\0", 4));
    PutU16(image, pe + 4, plus ? 0x8664 : 0x14C);
    PutU16(image, pe + 6, 1);  // sections
    // Readers find the section table by this size, so it must agree with `section` below.
    PutU16(image, pe + 20, static_cast<std::uint16_t>(optionalSize));
    PutU16(image, pe + 22, 0x2102);

    const qsizetype opt = pe + 24;
    PutU16(image, opt, plus ? 0x20B : 0x10B);
    PutU32(image, opt + 32, 0x1000);  // section alignment
    PutU32(image, opt + 36, kFileAlignment);
    // Rounded up to whole 0x1000 units: a resource size of 0x204 takes one, which gives 0x2000.
    PutU32(image, opt + 56, kSectionRva + 0x1000 * ((rsrcSize + 0xFFF) / 0x1000));
    PutU32(image, opt + 60, kSectionFileOffset);  // size of headers
    PutU16(image, opt + 68, 2);                   // GUI subsystem
    // The fields set above have the same offsets in both formats; from here on they differ.
    const qsizetype countAt = plus ? 108 : 92;
    PutU32(image, opt + countAt, 16);
    const qsizetype resourceEntry = countAt + 20;  // after the count: directory 2, 8 bytes each
    PutU32(image, opt + resourceEntry, kSectionRva);
    PutU32(image, opt + resourceEntry + 4, rsrcSize);

    const qsizetype section = opt + optionalSize;
    image.replace(section, 5, QByteArray(".rsrc"));
    PutU32(image, section + 8, rsrcSize);
    PutU32(image, section + 12, kSectionRva);
    PutU32(image, section + 16, static_cast<std::uint32_t>(rsrc.size()));
    PutU32(image, section + 20, kSectionFileOffset);
    PutU32(image, section + 36, 0x40000040);  // initialised data, readable
    // The header area still has its first size, so the section lands exactly at
    // kSectionFileOffset.
    image.append(rsrc);

    Image result;
    result.bytes = image;
    result.optionalHeader = opt;
    result.sectionTable = section;
    result.resourceRoot = kSectionFileOffset;
    // 16 bytes of directory header and the 8-byte RT_ICON entry come before it.
    result.versionTypeEntry = kSectionFileOffset + 0x18;
    result.dataEntry = kSectionFileOffset + 0x50;
    result.versionBlock = kSectionFileOffset + 0x60;
    result.resourceDirectoryEntry = resourceEntry;
    return result;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The flush is part of the result, because a buffered write can fail as late as that.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace pe_builder
