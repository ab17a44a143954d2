/*
 * Walks the nested blocks of a version resource and collects the file version, the translations
 * and the string tables. ReadFromFile and ReadFromImage both get the resource's bytes from
 * pe_image and pass them to Parse, which reads the root with ReadBlock and goes down the tree
 * through ForEachChild. ReadBlock checks each block against the end of its parent, so the later
 * steps can rely on its offsets. ChooseTable then picks the table in which StringTable::Value
 * looks strings up.
 */
#include "version_resource.h"

#include <QtEndian>

#include "byte_source.h"
#include "pe_image.h"

namespace version_resource {
namespace {

constexpr qsizetype kHeaderSize = 6;  // wLength, wValueLength, wType
constexpr std::uint16_t kTextType = 1;
constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr qsizetype kFixedSize = 52;

// Rounds up to the next multiple of four: 10 becomes 12, while 12 stays 12.
qsizetype Align4(qsizetype offset) { return (offset + 3) & ~qsizetype{3}; }

// Neither U16 nor U32 checks bounds; the caller must have made sure that two or four bytes are
// there.
std::uint16_t U16(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.data() + at);
}

std::uint32_t U32(QByteArrayView bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

// UTF-16LE text from `at` up to its terminating zero or `end`, whichever
// comes first. `next` receives the offset after the zero (or `end`).
QString Utf16(QByteArrayView bytes, qsizetype at, qsizetype end, qsizetype* next,
              bool* terminated) {
    QString text;
    *terminated = false;
    // A single odd byte before the end is left unread, since a unit needs two.
    for (; at + 2 <= end; at += 2) {
        const char16_t unit = U16(bytes, at);
        if (unit == 0) {
            *terminated = true;
            at += 2;
            break;
        }
        text.append(QChar(unit));
    }
    *next = at;
    return text;
}

// One block of the tree: wLength, wValueLength, wType, a zero-terminated key,
// the value and the children, the value and each child starting on a 32-bit
// boundary (counted from the start of the resource).
struct Block {
    qsizetype end = 0;
    std::uint16_t valueLength = 0;
    std::uint16_t type = 0;
    QString key;
    // ReadBlock keeps valueAt <= valueEnd <= childrenAt <= end, whatever lengths the resource
    // claims.
    qsizetype valueAt = 0;
    qsizetype valueEnd = 0;
    qsizetype childrenAt = 0;
};

std::optional<Block> ReadBlock(QByteArrayView bytes, qsizetype at, qsizetype limit) {
    // The limit is the parent's end, or the resource's size for the root. The header must fit
    // before its three fields can be read.
    if (at + kHeaderSize > limit) return std::nullopt;
    const std::uint16_t length = U16(bytes, at);
    // A length below the header would let a walk over siblings stand still.
    if (length < kHeaderSize || at + length > limit) return std::nullopt;
    Block block;
    block.end = at + length;
    block.valueLength = U16(bytes, at + 2);
    block.type = U16(bytes, at + 4);
    qsizetype afterKey = 0;
    bool terminated = false;
    block.key = Utf16(bytes, at + kHeaderSize, block.end, &afterKey, &terminated);
    if (!terminated) return std::nullopt;
    // Alignment can step past a block that ends right after its key: a root of length 10 has its
    // key end at 10, which aligns to 12 and is cut back to 10, leaving an empty value.
    block.valueAt = std::min(Align4(afterKey), block.end);
    // Text values count 16-bit units; writers disagree, so the block end bounds it.
    const qsizetype valueBytes =
        block.type == kTextType ? qsizetype{block.valueLength} * 2 : block.valueLength;
    block.valueEnd = std::min(block.valueAt + valueBytes, block.end);
    block.childrenAt = std::min(Align4(block.valueEnd), block.end);
    return block;
}

// Calls `visit` for each child in order; stops at the first damaged one.
template <typename Visit>
void ForEachChild(QByteArrayView bytes, const Block& parent, Visit visit) {
    qsizetype at = parent.childrenAt;
    // Each child read is at least a header long, so the offset grows on every round and the walk
    // ends. Aligning the last child's end may pass the parent's end, which this condition also
    // catches.
    while (at + kHeaderSize <= parent.end) {
        const auto child = ReadBlock(bytes, at, parent.end);
        if (!child) return;
        visit(*child);
        at = Align4(child->end);
    }
}

bool KeyIs(const Block& block, QStringView key) {
    return block.key.compare(key, Qt::CaseInsensitive) == 0;
}

QString TextValue(QByteArrayView bytes, const Block& block) {
    // With no value declared, reading to the zero would take whatever else the block holds as
    // text.
    if (block.valueLength == 0) return {};
    qsizetype next = 0;
    bool terminated = false;
    // Read to the zero, not by wValueLength: some writers count bytes there.
    return Utf16(bytes, block.valueAt, block.end, &next, &terminated);
}

StringTable ReadTable(QByteArrayView bytes, const Block& tableBlock) {
    StringTable table;
    table.name = tableBlock.key;
    ForEachChild(bytes, tableBlock, [&](const Block& string) {
        table.strings.emplace_back(string.key, TextValue(bytes, string));
    });
    return table;
}

std::vector<std::uint32_t> ReadTranslations(QByteArrayView bytes, const Block& varFileInfo) {
    std::vector<std::uint32_t> translations;
    ForEachChild(bytes, varFileInfo, [&](const Block& var) {
        // The first Translation block that yields an entry wins; one too short for a single entry
        // leaves the list empty, so a later one still gets its turn.
        if (!translations.empty() || !KeyIs(var, u"Translation")) return;
        for (qsizetype at = var.valueAt; at + 4 <= var.valueEnd; at += 4) {
            translations.push_back(U32(bytes, at));
        }
    });
    return translations;
}

// Builds the name a string table carries, low half first, each half padded to four digits:
// 0x04B00409 gives "040904b0". The digits come out in lower case, so comparisons must ignore case.
QString TranslationName(std::uint32_t translation) {
    return QStringLiteral("%1%2")
        .arg(translation & 0xFFFF, 4, 16, QLatin1Char('0'))
        .arg(translation >> 16, 4, 16, QLatin1Char('0'));
}

}  // namespace

// For example, ms = 0x00060001 and ls = 0x1DB10000 give "6.1.7601 Build 0".
QString BuildText(FileVersion version) {
    return QStringLiteral("%1.%2.%3 Build %4")
        .arg(version.ms >> 16)
        .arg(version.ms & 0xFFFF)
        .arg(version.ls >> 16)
        .arg(version.ls & 0xFFFF);
}

QString StringTable::Value(QStringView key) const {
    for (const auto& [name, value] : strings) {
        if (name.compare(key, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

std::optional<VersionInfo> Parse(QByteArrayView resource) {
    const auto root = ReadBlock(resource, 0, resource.size());
    if (!root || !KeyIs(*root, u"VS_VERSION_INFO")) return std::nullopt;

    VersionInfo info;
    // The size test comes first, as it guarantees that the signature and the two version words at
    // offsets 8 and 12 lie inside the value. If either test fails, fileVersion stays unset and the
    // rest is still parsed.
    if (root->valueEnd - root->valueAt >= kFixedSize &&
        U32(resource, root->valueAt) == kFixedSignature) {
        info.fileVersion =
            FileVersion{U32(resource, root->valueAt + 8), U32(resource, root->valueAt + 12)};
    }
    bool stringsSeen = false;
    bool translationsSeen = false;
    ForEachChild(resource, *root, [&](const Block& child) {
        // Only the first block of each kind counts, and the two may come in either order.
        if (!stringsSeen && KeyIs(child, u"StringFileInfo")) {
            stringsSeen = true;
            ForEachChild(resource, child, [&](const Block& table) {
                info.tables.push_back(ReadTable(resource, table));
            });
        } else if (!translationsSeen && KeyIs(child, u"VarFileInfo")) {
            translationsSeen = true;
            info.translations = ReadTranslations(resource, child);
        }
    });
    return info;
}

const StringTable* ChooseTable(const VersionInfo& info) {
    if (info.tables.empty()) return nullptr;
    if (!info.translations.empty()) {
        const QString wanted = TranslationName(info.translations.front());
        for (const StringTable& table : info.tables) {
            // The result points into info.tables, so it is valid only as long as the caller keeps
            // info alive and its tables unchanged.
            if (table.name.compare(wanted, Qt::CaseInsensitive) == 0) return &table;
        }
    }
    return &info.tables.front();
}

std::optional<VersionInfo> ReadFromImage(QByteArrayView image) {
    const auto resource = pe_image::VersionResource(MemorySource(image));
    return resource ? Parse(*resource) : std::nullopt;
}

std::optional<VersionInfo> ReadFromFile(const QByteArray& path) {
    const auto file = FileSource::Open(path);
    if (!file) return std::nullopt;
    const auto resource = pe_image::VersionResource(*file);
    return resource ? Parse(*resource) : std::nullopt;
}

}  // namespace version_resource
