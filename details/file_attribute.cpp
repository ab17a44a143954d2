/*
 * Looks up a path's attribute bits and reduces them to one word for display; a failed lookup is
 * reported in the returned text itself.
 */
#include "file_attribute.h"

#include <array>
#include <utility>

#include "file_name_text.h"
#include "platform/file_info.h"

QString AttributeWord(std::uint32_t attributes) {
    static const std::array<std::pair<std::uint32_t, const char*>, 6> kWords{{
        {file_info::kReadOnly, "ReadOnly"},
        {file_info::kHidden, "Hidden"},
        {file_info::kSystem, "System File"},
        {file_info::kVolumeLabel, "Disk Label"},
        {file_info::kArchive, "Archive File"},
        {file_info::kDirectory, "Directory"},
    }};
    QString word;
    for (const auto& [bit, text] : kWords) {
        // Later entries overwrite earlier ones, so the array's order decides: a read-only
        // directory gives "Directory". With none of the bits set the word stays empty.
        if (attributes & bit) word = QString::fromLatin1(text);
    }
    return word;
}

QString FileAttribute(const QByteArray& fileName) {
    const auto entry = file_info::LookUp(fileName);
    if (!entry) return QStringLiteral("Error reading attributes of ") + FileNameText(fileName);
    return AttributeWord(entry->attributes);
}
