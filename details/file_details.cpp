/*
 * Collects the details of one result line step by step into a FileDetails, keeping what was
 * gathered when reading the times or the preview lines throws. GatherFileDetailsCatching wraps
 * this for callers that need any other exception handed over as a value.
 */
#include "file_details.h"

#include <initializer_list>

#include "datei_groesse.h"
#include "datei_laenge.h"
#include "file_attribute.h"
#include "file_name_text.h"
#include "file_times.h"
#include "result_line_parts.h"
#include "text_preview.h"
#include "version_info_lesen.h"

namespace {

bool OneOf(const QByteArray& extension, std::initializer_list<const char*> list) {
    for (const char* item : list) {
        if (extension == item) return true;
    }
    return false;
}

PreviewKind PreviewFor(const QByteArray& extension) {
    if (OneOf(extension, {".dll", ".exe", ".docx"})) return PreviewKind::VersionStrings;
    if (OneOf(extension, {".ini", ".txt", ".lfm", ".lpi", ".lpr", ".lps"})) {
        return PreviewKind::TextLines;
    }
    if (extension == ".pdf") return PreviewKind::Note;
    return PreviewKind::VersionStrings;
}

// Must be called from inside a catch block, because std::current_exception gives null when no
// exception is being handled.
void StopAt(FileDetails& details, FileDetails::Stop stop) {
    details.stop = stop;
    details.error = std::current_exception();
}

}  // namespace

FileDetails GatherFileDetails(const QByteArray& resultLine) {
    const ResultLineParts parts = SplitResultLine(resultLine);
    FileDetails details;
    details.name = FileNameText(parts.name);
    details.directory = FileNameText(parts.directory);
    details.sizeText = DateiGroesse(double(DateiLaenge(resultLine)));
    auto& v = details.versionStrings;
    // The array's order is the parameter order of VersionInfoLesen. Its strings start empty and
    // stay so when the file has no string table.
    VersionInfoLesen(resultLine, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);

    try {
        // Each text is appended as it arrives, so those delivered before an exception remain in
        // the list.
        ReadFileTimeTexts(resultLine, [&details](const QString& text) { details.times << text; });
    } catch (...) {
        StopAt(details, FileDetails::Stop::InTimes);
        return details;
    }
    details.attribute = FileAttribute(resultLine);
    details.preview = PreviewFor(parts.extension);
    if (details.preview != PreviewKind::TextLines) return details;
    try {
        if (!ReadPreviewLines(resultLine,
                              [&details](const QString& line) { details.previewLines << line; })) {
            // A false return turns the preview into the note, so previewLines is not what gets
            // shown.
            details.preview = PreviewKind::Note;
        }
    } catch (...) {
        StopAt(details, FileDetails::Stop::InPreview);
    }
    return details;
}

GatheredDetails GatherFileDetailsCatching(const QByteArray& resultLine) {
    GatheredDetails gathered;
    try {
        // If this throws, the assignment never happens and details keeps its defaults. Errors kept
        // in details.error do not arrive here, so a caller has to look at both.
        gathered.details = GatherFileDetails(resultLine);
    } catch (...) {
        gathered.error = std::current_exception();
    }
    return gathered;
}
