/*
 * Turns one result line into the pane's text, reading the file along the way. ShowFileInfo
 * collects the size and version strings, then clears the pane and appends from top to bottom, so a
 * failure partway leaves the lines already written. The extension chooses the last section. The
 * two format helpers work on character positions and therefore have to run exactly where they
 * stand between the appends.
 */
#include "info_pane.h"

#include <array>
#include <initializer_list>

#include "file_attribute.h"
#include "file_times.h"
#include "pane_label.h"
#include "result_line_parts.h"
#include "rich_memo.h"
#include "text_preview.h"
#include "u_global.h"
#include "u_menu.h"

namespace {

enum class PreviewKind { VersionStrings, TextLines, None };

bool OneOf(const QByteArray& extension, std::initializer_list<const char*> list) {
    for (const char* item : list) {
        if (extension == item) return true;
    }
    return false;
}

// The match is byte for byte, dot included and case-sensitive. An extension that is not listed, or
// an empty one, is treated like .dll.
PreviewKind PreviewFor(const QByteArray& extension) {
    if (OneOf(extension, {".dll", ".exe", ".docx"})) return PreviewKind::VersionStrings;
    if (OneOf(extension, {".ini", ".txt", ".lfm", ".lpi", ".lpr", ".lps"})) {
        return PreviewKind::TextLines;
    }
    if (extension == ".pdf") return PreviewKind::None;
    return PreviewKind::VersionStrings;
}

// Value i belongs to label i in AppendVersionLines; the argument order of VersionInfoLesen ties
// the two together, so neither can be reordered alone.
struct VersionStrings {
    std::array<QString, 10> values;

    explicit VersionStrings(const QByteArray& fileName) {
        auto& v = values;
        VersionInfoLesen(fileName, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    }
};

void AppendVersionLines(RichMemo& pane, const VersionStrings& strings) {
    const std::array<QString, 10> labels{
        PaneLabel(u"Company Name:     "), PaneLabel(u"FileDescription:  "),
        PaneLabel(u"InternalName:     "), PaneLabel(u"LegalCopyRight:   "),
        PaneLabel(u"OriginalFileName: "), PaneLabel(u"ProductName:      "),
        PaneLabel(u"ProductVersion:   "), PaneLabel(u"FileVersion:      "),
        PaneLabel(u"TradeMark:        "), PaneLabel(u"Comments:         "),
    };
    for (std::size_t i = 0; i < labels.size(); ++i) pane.AppendLine(labels[i] + strings.values[i]);
}

void AppendNoPreview(RichMemo& pane) {
    pane.AppendLine(QString());
    pane.AppendLine(QStringLiteral("Vorschau nicht verfügbar"));
}

// The heading's format is set on the cleared pane before the heading is
// appended, and the body's format right after it; appended text takes on what
// is in force at the end of the pane.
void FormatHeading(RichMemo& pane, int nameLength) {
    TFontParams heading = pane.GetTextAttributes(0);
    heading.bold = true;
    heading.italic = heading.underline = heading.strikeOut = false;
    heading.size = 10;
    pane.SetTextAttributes(0, nameLength, heading);
    pane.SetParaAlignment(0, nameLength, Qt::AlignHCenter);
}

// Position nameLength is the heading's line end. For "a.txt" the name holds positions 0 to 4, 5 is
// the line end and 6 the blank line: the format starts at 5 but the alignment at 6, which keeps
// the heading centred. The 1000 only has to reach past the end of the pane, so that later lines
// follow suit.
void FormatBody(RichMemo& pane, int nameLength) {
    TFontParams body = pane.GetTextAttributes(nameLength);
    body.bold = body.italic = body.underline = body.strikeOut = false;
    body.size = 9;
    pane.SetTextAttributes(nameLength, 1000, body);
    pane.SetParaAlignment(nameLength + 1, 1000, Qt::AlignLeft);
}

}  // namespace

void ShowFileInfo(RichMemo& pane, const QByteArray& resultLine) {
    const ResultLineParts parts = SplitResultLine(resultLine);
    const QString name = QString::fromUtf8(parts.name);
    const QString sizeText = TF_Menu::DateiGroesse(double(DateiLaenge(resultLine)));
    // Read for every file, even one whose preview does not print them. If this throws, the pane
    // still shows what it held before.
    const VersionStrings versions(resultLine);

    pane.Clear();
    FormatHeading(pane, int(name.size()));
    pane.AppendLine(name);
    pane.AppendLine(QString());
    FormatBody(pane, int(name.size()));

    pane.AppendLine(PaneLabel(u"Pfad:             ") + QString::fromUtf8(parts.directory));
    pane.AppendLine(PaneLabel(u"Größe:            ") + sizeText);
    pane.AppendLine(QString());
    ReportFileTimes(pane, resultLine);
    pane.AppendLine(QString());
    pane.AppendLine(PaneLabel(u"File Attribute:   ") + FileAttribute(resultLine));

    switch (PreviewFor(parts.extension)) {
        case PreviewKind::VersionStrings:
            AppendVersionLines(pane, versions);
            AppendNoPreview(pane);
            break;
        case PreviewKind::TextLines:
            // Lines are appended as they arrive; on a false result the note follows whatever is
            // there.
            if (!ReadPreviewLines(resultLine,
                                  [&pane](const QString& line) { pane.AppendLine(line); })) {
                AppendNoPreview(pane);
            }
            break;
        case PreviewKind::None:
            AppendNoPreview(pane);
            break;
    }
}
