#pragma once

// Everything the information pane shows for one line of the results list,
// gathered from the line's native path bytes without widgets; the pane
// (ui/info_pane/info_pane.h) only draws it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <exception>

// What follows the attribute line, chosen by the extension, compared exactly
// (".TXT" is not ".txt"): the ten version strings for ".dll", ".exe", ".docx"
// and any extension not named here, or none; the first lines for ".ini",
// ".txt", ".lfm", ".lpi", ".lpr", ".lps"; the no-preview note for ".pdf", and
// for a text file that is not one to read (see text_preview.h).
enum class PreviewKind { VersionStrings, TextLines, Note };

struct FileDetails {
    QString name;       // the heading
    QString directory;  // with its last separator; empty for a line without one
    QString sizeText;   // DateiGroesse of DateiLaenge
    // Created, modified, last access, each as FileTimeText gives it, or empty
    // for a time the file system does not record; none when the times cannot
    // be read.
    QStringList times;
    QString attribute;  // FileAttribute
    PreviewKind preview = PreviewKind::VersionStrings;
    // VersionInfoLesen's ten strings in its order; read for every file, shown
    // only for PreviewKind::VersionStrings.
    std::array<QString, 10> versionStrings;
    QStringList previewLines;  // PreviewKind::TextLines: the file's first lines

    // Where an error ended the gathering: converting a file time, or reading
    // the text file. What was gathered before it is kept; the pane shows that
    // and then raises `error` again, so the pane looks as though it had been
    // filled while the file was read.
    enum class Stop { None, InTimes, InPreview };
    Stop stop = Stop::None;
    std::exception_ptr error;
};

// Looks the file up through `resultLine`'s bytes, so names that are not UTF-8
// still find their file: size, version strings, times, attribute, and the
// text file's lines, in that order. A line of blanks, or of a file that is
// gone, gives the texts of a missing file. Errors other than those kept in
// `stop` are thrown.
FileDetails GatherFileDetails(const QByteArray& resultLine);

// The details of one line, or what GatherFileDetails threw instead: gathered
// on a helper thread, the error is raised again where they are shown.
struct GatheredDetails {
    FileDetails details;
    std::exception_ptr error;
};
GatheredDetails GatherFileDetailsCatching(const QByteArray& resultLine);
