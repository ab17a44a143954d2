#include "widgets/folder_completion.h"

#include <QCompleter>
#include <QFileSystemModel>
#include <QLineEdit>

namespace {

QDir::Filters FoldersFor(const QString& typed) {
    QDir::Filters filters = QDir::AllDirs | QDir::NoDotAndDotDot;
    if (typed.section(QLatin1Char('/'), -1).startsWith(QLatin1Char('.'))) filters |= QDir::Hidden;
    return filters;
}

}  // namespace

void FolderCompletionEinrichten(QLineEdit& edit) {
    auto* folders = new QFileSystemModel(&edit);
    folders->setObjectName(QStringLiteral("folderCompletionModel"));
    folders->setFilter(FoldersFor(edit.text()));
    // Folders are never renamed from here.
    folders->setReadOnly(true);
    folders->setRootPath(QString());
    auto* completer = new QCompleter(folders, &edit);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    edit.setCompleter(completer);
    QObject::connect(&edit, &QLineEdit::textEdited, folders, [folders](const QString& typed) {
        if (const QDir::Filters filters = FoldersFor(typed); folders->filter() != filters) {
            folders->setFilter(filters);
        }
    });
}
