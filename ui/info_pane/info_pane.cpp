/*
 * Draws file details that were gathered beforehand; the code here opens no file. ShowFileDetails
 * and ShowFileDetailsPending share the heading and directory line, after which one adds the
 * gathered values and the other just a note. When the gathering broke off, drawing goes as far as
 * the data does and then raises the stored error, so the caller gets the failure with the partial
 * content already in the pane.
 */
#include "info_pane/info_pane.h"

#include <array>

#include "file_details.h"
#include "file_name_text.h"
#include "info_pane/pane_label.h"
#include "info_pane/rich_memo.h"
#include "result_line_parts.h"

namespace {

void AppendVersionLines(RichMemo& pane, const std::array<QString, 10>& strings) {
    const std::array<QString, 10> labels{
        PaneLabel(u"Company Name:     "), PaneLabel(u"FileDescription:  "),
        PaneLabel(u"InternalName:     "), PaneLabel(u"LegalCopyRight:   "),
        PaneLabel(u"OriginalFileName: "), PaneLabel(u"ProductName:      "),
        PaneLabel(u"ProductVersion:   "), PaneLabel(u"FileVersion:      "),
        PaneLabel(u"TradeMark:        "), PaneLabel(u"Comments:         "),
    };
    for (std::size_t i = 0; i < labels.size(); ++i) pane.AppendLine(labels[i] + strings[i]);
}

void AppendNoPreview(RichMemo& pane) {
    pane.AppendLine(QString());
    pane.AppendLine(QStringLiteral("Vorschau nicht verfügbar"));
}

// The time lines gathered (at most three), each its label and text; a time
// without text leaves its label alone on the line.
void ReportFileTimes(RichMemo& pane, const QStringList& times) {
    // Texts are matched to labels by position, so a time missing before another one has to be an
    // empty entry; at() throws on a fourth.
    const std::array<QString, 3> labels{PaneLabel(u"Erstellt:         "),
                                        PaneLabel(u"Geändert:         "),
                                        PaneLabel(u"Letzter Zugriff:  ")};
    for (qsizetype i = 0; i < times.size(); ++i) pane.AppendLine(labels.at(i) + times[i]);
}

// The heading's format is set on the cleared pane before the heading is
// appended, and the body's format right after it; appended text takes on what
// is in force at the end of the pane.
void FormatHeading(RichMemo& pane, int nameLength) {
    TFontParams heading = pane.GetTextAttributes(0);
    heading.bold = true;
    heading.italic = heading.underline = heading.strikeOut = false;
    heading.size = 10;
    // The cleared pane ends at position 0, so this range covers no text yet. Because it reaches
    // the end, it sets the format for the name appended next.
    pane.SetTextAttributes(0, nameLength, heading);
    pane.SetParaAlignment(0, nameLength, Qt::AlignHCenter);
}

void FormatBody(RichMemo& pane, int nameLength) {
    TFontParams body = pane.GetTextAttributes(nameLength);
    body.bold = body.italic = body.underline = body.strikeOut = false;
    body.size = 9;
    // With a name of 8 characters the pane ends at 9 after the blank line; 8 to 1008 reaches past
    // that, so lines appended later take the body format.
    pane.SetTextAttributes(nameLength, 1000, body);
    pane.SetParaAlignment(nameLength + 1, 1000, Qt::AlignLeft);
}

void ShowHeadingAndDirectory(RichMemo& pane, const QString& name, const QString& directory) {
    // Counted in UTF-16 units of the text, as the pane's positions are, not in bytes of the file
    // name.
    const int nameLength = int(name.size());
    pane.Clear();
    FormatHeading(pane, nameLength);
    pane.AppendLine(name);
    pane.AppendLine(QString());
    FormatBody(pane, nameLength);
    pane.AppendLine(PaneLabel(u"Pfad:             ") + directory);
}

}  // namespace

void ShowFileDetails(RichMemo& pane, const FileDetails& details) {
    ShowHeadingAndDirectory(pane, details.name, details.directory);
    pane.AppendLine(PaneLabel(u"Größe:            ") + details.sizeText);
    pane.AppendLine(QString());
    ReportFileTimes(pane, details.times);
    // Nothing after the times is drawn. details.error must hold an exception whenever stop names a
    // stage, since std::rethrow_exception on a null pointer is undefined.
    if (details.stop == FileDetails::Stop::InTimes) std::rethrow_exception(details.error);
    pane.AppendLine(QString());
    pane.AppendLine(PaneLabel(u"File Attribute:   ") + details.attribute);

    switch (details.preview) {
        case PreviewKind::VersionStrings:
            AppendVersionLines(pane, details.versionStrings);
            AppendNoPreview(pane);
            break;
        case PreviewKind::TextLines:
            for (const QString& line : details.previewLines) pane.AppendLine(line);
            break;
        case PreviewKind::Note:
            AppendNoPreview(pane);
            break;
    }
    // Raised only after the switch, so that preview lines gathered before the error are already in
    // the pane.
    if (details.stop == FileDetails::Stop::InPreview) std::rethrow_exception(details.error);
}

void ShowFileDetailsPending(RichMemo& pane, const QByteArray& resultLine, const QString& note) {
    const ResultLineParts parts = SplitResultLine(resultLine);
    ShowHeadingAndDirectory(pane, FileNameText(parts.name), FileNameText(parts.directory));
    pane.AppendLine(QString());
    pane.AppendLine(note);
}
