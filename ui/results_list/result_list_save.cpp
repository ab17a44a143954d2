#include "results_list/result_list_save.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <memory>
#include <system_error>
#include <utility>

#include "datei_ersetzen.h"
#include "details_csv.h"
#include "results_list/result_list_box.h"
#include "results_list/result_mime.h"
#include "texts/interface_texts.h"
#include "toolkit.h"
#include "widgets/answering_directory.h"
#include "widgets/file_dialog_run.h"

namespace {

// As QFileDialog::getSaveFileName, but never in or waiting on a directory
// that does not answer (file_dialog_run.h): the proposed name's folder, when
// it does not answer, gives way to the root directory; the name stays.
QString AskWithDialog(QWidget* parent, const QString& title, const QString& proposed) {
    const QFileInfo proposedFile(proposed);
    const QString folder = AnsweringDirectory({proposedFile.path()});
    auto dialog = std::make_unique<QFileDialog>(parent, title, folder);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(proposedFile.fileName());
    QString chosen;
    const int result = RunFileDialog(std::move(dialog), [&chosen](QFileDialog& closed) {
        if (!closed.selectedFiles().isEmpty()) chosen = closed.selectedFiles().constFirst();
    });
    return result == QDialog::Accepted ? chosen : QString();
}

SaveNameChooser& CurrentChooser() {
    static SaveNameChooser chooser = AskWithDialog;
    return chooser;
}

QByteArray PathLines(const QList<QByteArray>& paths) {
    QByteArray content;
    for (const QByteArray& path : paths) {
        content += path;
        content += '\n';
    }
    return content;
}

}  // namespace

QList<QByteArray> ResultListPaths(const ResultListBox& list) {
    QList<QByteArray> paths;
    for (int row = 0; row < list.Count(); ++row) {
        QByteArray line = list.NativePath(row);
        if (result_mime::NamesFile(line)) paths << std::move(line);
    }
    return paths;
}

QByteArray ResultListContent(const ResultListBox& list) { return PathLines(ResultListPaths(list)); }

SaveNameChooser SetSaveNameChooser(SaveNameChooser chooser) {
    if (!chooser) chooser = AskWithDialog;
    return std::exchange(CurrentChooser(), std::move(chooser));
}

void SaveResultList(QWidget* parent, const ResultListBox& list, const ResultMenuTexts& texts,
                    ListFormat format) {
    const bool details = format == ListFormat::Details;
    // Taken before the dialog: a search may go on appending while it is open,
    // and what is saved is the list the user asked to save.
    const QList<QByteArray> paths = ResultListPaths(list);
    const SaveNameChooser chooser = CurrentChooser();
    const QString fileName =
        chooser(parent, QString::fromUtf8(details ? texts.saveDetailsTitle : texts.saveTitle),
                QDir::home().filePath(
                    QString::fromUtf8(details ? texts.saveDetailsFileName : texts.saveFileName)));
    if (fileName.isEmpty()) return;
    const QByteArray content = details ? DetailsCsv(paths) : PathLines(paths);
    try {
        DateiErsetzen(fileName, content);
    } catch (const std::system_error& error) {
        toolkit::MessageBox(QString::fromUtf8(texts.saveFailed) + QLatin1Char('\n') + fileName +
                            QLatin1Char('\n') + QString::fromStdString(error.code().message()));
    }
}
