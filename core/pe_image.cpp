/*
 * Finds the version resource of a Windows executable and returns its raw bytes, or nothing as soon
 * as a read, a signature or a range check fails. OpenImage checks the headers, notes where the
 * resource area lies and builds an ImageReader from the section table; VersionResource then walks
 * the resource directories down to the data entry. Three kinds of position occur: file offsets,
 * relative virtual addresses (RVAs) and offsets from the start of the resource area. ReadResource
 * turns the last into RVAs, and ReadRva turns RVAs into file offsets.
 */
#include "pe_image.h"

#include <QtEndian>
#include <algorithm>
#include <vector>

namespace pe_image {
namespace {

constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kRtVersion = 16;
constexpr std::uint32_t kHighBit = 0x80000000;
constexpr qsizetype kSectionHeaderSize = 40;
constexpr std::size_t kDirectoryHeaderSize = 16;
constexpr qsizetype kDirectoryEntrySize = 8;
constexpr std::size_t kDataEntrySize = 16;

// Neither U16 nor U32 checks `at`; the caller must already have made sure that the bytes are
// there.
std::uint16_t U16(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

std::uint32_t U32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The buffer is allocated before the source is asked, so callers keep `length` bounded; a section
// table, for one, takes at most 65535 * 40 = 2621400 bytes.
std::optional<QByteArray> Read(const ByteSource& image, std::uint64_t offset, std::size_t length) {
    QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (!image.ReadAt(offset, bytes.data(), length)) return std::nullopt;
    return bytes;
}

struct Section {
    std::uint32_t virtualAddress;
    std::uint32_t mappedSize;  // the part that is both mapped and present in the file
    std::uint32_t fileOffset;
};

// Reads ranges of the image by their relative virtual address.
class ImageReader {
  public:
    ImageReader(const ByteSource& image, std::vector<Section> sections)
        : image_(image), sections_(std::move(sections)) {}

    // The range must lie whole within one section. For a section at 0x1000 with mapped size 0x200
    // and file offset 0x400, RVA 0x1080 is read at 0x480, while 0x11F0 with length 0x20 is
    // refused. The sums are 64-bit because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and
    // pass the check.
    std::optional<QByteArray> ReadRva(std::uint32_t rva, std::uint32_t length) const {
        for (const Section& section : sections_) {
            const std::uint64_t begin = section.virtualAddress;
            const std::uint64_t end = begin + section.mappedSize;
            if (rva >= begin && std::uint64_t{rva} + length <= end) {
                return Read(image_, std::uint64_t{section.fileOffset} + (rva - begin), length);
            }
        }
        return std::nullopt;
    }

  private:
    // Held by reference, so the source must outlive the reader.
    const ByteSource& image_;
    std::vector<Section> sections_;
};

struct ResourceArea {
    std::uint32_t rva;
    std::uint32_t size;
};

// Reads inside the resource area only; offsets are relative to its start, as
// the resource directory gives them.
std::optional<QByteArray> ReadResource(const ImageReader& reader, ResourceArea area,
                                       std::uint32_t offset, std::size_t length) {
    // The first test keeps the subtraction in the second from wrapping; adding offset and length
    // instead could overflow.
    if (offset > area.size || length > area.size - offset) return std::nullopt;
    return reader.ReadRva(area.rva + offset, static_cast<std::uint32_t>(length));
}

struct DirectoryEntry {
    std::uint32_t name;
    std::uint32_t target;
};

std::optional<std::vector<DirectoryEntry>> ReadDirectory(const ImageReader& reader,
                                                         ResourceArea area, std::uint32_t offset) {
    const auto header = ReadResource(reader, area, offset, kDirectoryHeaderSize);
    if (!header) return std::nullopt;
    // Entries named by a string and entries named by a number are counted separately but stand in
    // one run after the header.
    const std::size_t count = std::size_t{U16(*header, 12)} + U16(*header, 14);
    // The header was read inside the area, so offset + 16 still fits in 32 bits.
    const auto raw =
        ReadResource(reader, area, offset + kDirectoryHeaderSize, count * kDirectoryEntrySize);
    if (!raw) return std::nullopt;
    std::vector<DirectoryEntry> entries;
    entries.reserve(count);
    for (qsizetype at = 0; at < raw->size(); at += kDirectoryEntrySize) {
        entries.push_back({U32(*raw, at), U32(*raw, at + 4)});
    }
    return entries;
}

// The subdirectory an entry points at; a data entry is no subdirectory.
std::optional<std::uint32_t> Subdirectory(const DirectoryEntry& entry) {
    if ((entry.target & kHighBit) == 0) return std::nullopt;
    return entry.target & ~kHighBit;
}

// `resources` has a meaning only when a reader is returned; it may already be filled in when a
// later step fails.
std::optional<ImageReader> OpenImage(const ByteSource& image, ResourceArea& resources) {
    const auto dos = Read(image, 0, 64);
    if (!dos || dos->at(0) != 'M' || dos->at(1) != 'Z') return std::nullopt;
    // The last four of the 64 bytes just read, hence the length of that read.
    const std::uint64_t peOffset = U32(*dos, 0x3C);

    // Four bytes of signature and the 20-byte file header; the optional header follows directly,
    // at peOffset + 24.
    const auto fileHeader = Read(image, peOffset, 24);
    if (!fileHeader || !fileHeader->startsWith(QByteArrayView("PE\0\0", 4))) return std::nullopt;
    const std::uint16_t sectionCount = U16(*fileHeader, 6);
    const std::uint16_t optionalSize = U16(*fileHeader, 20);

    const auto optional = Read(image, peOffset + 24, optionalSize);
    if (!optional || optionalSize < 2) return std::nullopt;
    // Where the number of data directories stands; it lies 16 bytes further on in PE32+, whose
    // address and size fields are wider.
    qsizetype countAt = 0;
    switch (U16(*optional, 0)) {
        case kPe32Magic:
            countAt = 92;
            break;
        case kPe32PlusMagic:
            countAt = 108;
            break;
        default:
            return std::nullopt;
    }
    const qsizetype directoriesAt = countAt + 4;
    const qsizetype resourceAt = directoriesAt + qsizetype{kResourceDirectoryIndex} * 8;
    // For PE32, resourceAt is 92 + 4 + 2 * 8 = 112, so the optional header needs at least 120
    // bytes; for PE32+ it is 128 and 136. The size test comes first because the count is read from
    // the same bytes.
    if (optionalSize < resourceAt + 8 || U32(*optional, countAt) <= kResourceDirectoryIndex) {
        return std::nullopt;
    }
    resources = {U32(*optional, resourceAt), U32(*optional, resourceAt + 4)};
    if (resources.rva == 0 || resources.size == 0) return std::nullopt;

    // The table is found by the declared size of the optional header, not by a fixed one.
    const auto table = Read(image, peOffset + 24 + optionalSize, sectionCount * kSectionHeaderSize);
    if (!table) return std::nullopt;
    std::vector<Section> sections;
    sections.reserve(sectionCount);
    for (qsizetype at = 0; at < table->size(); at += kSectionHeaderSize) {
        const std::uint32_t virtualSize = U32(*table, at + 8);
        const std::uint32_t rawSize = U32(*table, at + 16);
        // Bytes past the virtual size are not mapped; bytes past the raw size
        // are zeros of the loader, not in the file.
        const std::uint32_t mapped = virtualSize == 0 ? rawSize : std::min(virtualSize, rawSize);
        sections.push_back({U32(*table, at + 12), mapped, U32(*table, at + 20)});
    }
    return ImageReader(image, std::move(sections));
}

}  // namespace

// Takes the first name and the first language in directory order, without looking for a particular
// one.
std::optional<QByteArray> VersionResource(const ByteSource& image) {
    ResourceArea area{};
    const auto reader = OpenImage(image, area);
    if (!reader) return std::nullopt;

    // Type, name, language: exactly three levels are followed, so a directory
    // that points back at itself or an ancestor cannot make the walk loop.
    const auto types = ReadDirectory(*reader, area, 0);
    if (!types) return std::nullopt;
    // An entry named by a string has the high bit set in its name field, so it cannot match the
    // number 16.
    const auto version = std::find_if(types->begin(), types->end(),
                                      [](const DirectoryEntry& e) { return e.name == kRtVersion; });
    if (version == types->end()) return std::nullopt;
    const auto namesAt = Subdirectory(*version);
    if (!namesAt) return std::nullopt;

    const auto names = ReadDirectory(*reader, area, *namesAt);
    if (!names || names->empty()) return std::nullopt;
    const auto languagesAt = Subdirectory(names->front());
    if (!languagesAt) return std::nullopt;

    const auto languages = ReadDirectory(*reader, area, *languagesAt);
    // The third level must lead to data. With the high bit known to be clear, the target can be
    // used below as an offset without masking.
    if (!languages || languages->empty() || Subdirectory(languages->front())) return std::nullopt;

    const auto dataEntry = ReadResource(*reader, area, languages->front().target, kDataEntrySize);
    if (!dataEntry) return std::nullopt;
    // The data entry gives an RVA, not an offset in the resource area, so the data is read through
    // ReadRva and may lie outside that area.
    const std::uint32_t dataRva = U32(*dataEntry, 0);
    // A larger resource is cut to the limit, not refused, so the result can be shorter than the
    // size the image declares.
    const std::uint32_t dataSize = std::min(U32(*dataEntry, 4), kMaxVersionResource);
    if (dataSize == 0) return std::nullopt;
    return reader->ReadRva(dataRva, dataSize);
}

}  // namespace pe_image
