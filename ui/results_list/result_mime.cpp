/*
 * Turns one result line, held as raw path bytes, into clipboard or drag data. ClipboardData cuts
 * out the wanted part, while FileClipboardData extends what DragData builds with the format file
 * managers paste from.
 */
#include "results_list/result_mime.h"

#include "desktop/file_manager.h"
#include "file_name_text.h"
#include "result_line_parts.h"

namespace result_mime {
namespace {

// A byte such as 0xFF becomes U+FFFD in the text and comes back as three other bytes, so the
// comparison fails.
bool IsUtf8(const QByteArray& bytes) { return FileNameText(bytes).toUtf8() == bytes; }

// One URL and the line end text/uri-list asks for.
QByteArray UriList(const QByteArray& path) {
    return file_manager::FileUri(file_manager::AbsolutePath(path)).toLatin1() + "\r\n";
}

// Without a slash lastIndexOf gives -1, so mid(0) keeps the whole line.
QByteArray NameOf(const QByteArray& line) { return line.mid(line.lastIndexOf('/') + 1); }

}  // namespace

bool NamesFile(const QByteArray& line) { return !SplitResultLine(line).directory.isEmpty(); }

QByteArray FolderOf(const QByteArray& line) {
    const qsizetype slash = line.lastIndexOf('/');
    if (slash < 0) return {};
    // For "/a.txt" the slash is at 0 and left(0) would be empty, hence the literal root.
    return slash == 0 ? QByteArray("/") : line.left(slash);
}

std::unique_ptr<QMimeData> ClipboardData(const QByteArray& line, Part part) {
    QByteArray bytes;
    switch (part) {
        case Part::Path:
            bytes = line;
            break;
        case Part::Name:
            bytes = NameOf(line);
            break;
        case Part::Folder:
            bytes = FolderOf(line);
            break;
    }
    auto data = std::make_unique<QMimeData>();
    data->setText(FileNameText(bytes));
    // Tests the whole line, not the part: a plain name below an undecodable folder still needs the
    // URL.
    if (!IsUtf8(line)) {
        data->setData(QStringLiteral("text/uri-list"),
                      UriList(part == Part::Folder ? FolderOf(line) : line));
    }
    return data;
}

std::unique_ptr<QMimeData> FileClipboardData(const QByteArray& line) {
    auto data = DragData(line);
    const QByteArray uri = file_manager::FileUri(file_manager::AbsolutePath(line)).toLatin1();
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + uri);
    return data;
}

std::unique_ptr<QMimeData> DragData(const QByteArray& line) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QStringLiteral("text/uri-list"), UriList(line));
    data->setText(FileNameText(line));
    return data;
}

}  // namespace result_mime
