#include "results_list/result_list_save.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTimer>
#include <exception>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "desktop/file_manager.h"
#include "details_csv.h"
#include "file_system_questions.h"
#include "replace_file.h"
#include "result_list_model.h"
#include "result_store.h"
#include "results_list/result_list_box.h"
#include "results_list/result_mime.h"
#include "texts/interface_texts.h"
#include "toolkit.h"
#include "widgets/answering_directory.h"
#include "widgets/file_dialog_run.h"

namespace {

// The save dialog (file_dialog_run.h), never in or waiting on a folder that
// does not answer: the proposed name's folder, when it does not answer, gives
// way to the root directory; the name stays.
QString AskWithDialog(QWidget* parent, const QString& title, const QString& proposed,
                      const QString& waitNote) {
    const qsizetype slash = proposed.lastIndexOf(QLatin1Char('/'));
    FileDialogRequest request;
    request.title = title;
    request.folder = AnsweringDirectory({proposed.left(qMax<qsizetype>(slash, 1))});
    request.name = proposed.mid(slash + 1);
    request.waitNote = waitNote;
    return RunFileDialog(parent, request);
}

// Empty: the save dialog.
SaveNameChooser& CurrentChooser() {
    static SaveNameChooser chooser;
    return chooser;
}

// The separator line of blanks names no file (result_mime::NamesFile).
bool NamesFile(std::string_view line) { return line.find('/') != std::string_view::npos; }

// The lines that name a file, each followed by "\n".
QByteArray PathLines(const ResultStore& lines) {
    qsizetype bytes = 0;
    for (std::size_t index = 0; index < lines.Count(); ++index) {
        if (NamesFile(lines.BytesAt(index))) bytes += qsizetype(lines.BytesAt(index).size()) + 1;
    }
    QByteArray content;
    content.reserve(bytes);
    for (std::size_t index = 0; index < lines.Count(); ++index) {
        const std::string_view line = lines.BytesAt(index);
        if (!NamesFile(line)) continue;
        content.append(line.data(), qsizetype(line.size()));
        content.append('\n');
    }
    return content;
}

QList<QByteArray> PathsOf(const ResultStore& lines) {
    QList<QByteArray> paths;
    for (std::size_t index = 0; index < lines.Count(); ++index) {
        const std::string_view line = lines.BytesAt(index);
        if (NamesFile(line)) paths << QByteArray(line.data(), qsizetype(line.size()));
    }
    return paths;
}

// Runs on a helper: reads the details when asked for, writes the file.
// Returns why it failed; empty when saved.
QString Save(const QString& fileName, const ResultStore& lines, bool details) {
    try {
        ReplaceFile(fileName, details ? DetailsCsv(PathsOf(lines)) : PathLines(lines));
        return {};
    } catch (const std::system_error& error) {
        return QString::fromStdString(error.code().message());
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

}  // namespace

QByteArray ResultListContent(const ResultListBox& list) {
    return PathLines(list.Model().CopyOfLines());
}

SaveNameChooser SetSaveNameChooser(SaveNameChooser chooser) {
    return std::exchange(CurrentChooser(), std::move(chooser));
}

void SaveResultList(QWidget* parent, const ResultListBox& list, const ResultMenuTexts& texts,
                    ListFormat format, QObject& owner, const std::function<void()>& settled) {
    const bool details = format == ListFormat::Details;
    // Taken before the dialog: a search may go on appending while it is open,
    // and what is saved is the list the user asked to save. The lines that
    // name a file are picked and joined by the helper.
    auto taken = std::make_shared<const ResultStore>(list.Model().CopyOfLines());
    const QString title = QString::fromUtf8(details ? texts.saveDetailsTitle : texts.saveTitle);
    const QString proposed =
        QDir::homePath() + QLatin1Char('/') +
        QString::fromUtf8(details ? texts.saveDetailsFileName : texts.saveFileName);
    const SaveNameChooser chooser = CurrentChooser();
    const QString fileName =
        chooser ? chooser(parent, title, proposed)
                : AskWithDialog(parent, title, proposed, QString::fromUtf8(texts.dialogWaits));
    if (fileName.isEmpty()) return;
    const QByteArray target = file_manager::AbsolutePath(QFile::encodeName(fileName));
    const QByteArray folder = result_mime::FolderOf(target);

    // Whether the user was told that the folder does not answer, and so
    // waits to hear how the save ended.
    const auto told = std::make_shared<bool>(false);
    auto report = [fileName, &texts, told](const QString& reason) {
        toolkit::RunGuarded([&] {
            if (!reason.isEmpty()) {
                toolkit::MessageBox(QString::fromUtf8(texts.saveFailed) + QLatin1Char('\n') +
                                    fileName + QLatin1Char('\n') + reason);
            } else if (*told) {
                toolkit::MessageBox(QString::fromUtf8(texts.saveDone) + QLatin1Char('\n') +
                                    fileName);
            }
        });
    };
    // Each save has slots of its own: a later save never supersedes one that
    // waits, and each is reported.
    auto* write = new fs_questions::QuestionSlot(&owner);
    auto startWriting = [write, target, fileName, taken, details, settled, report] {
        write->Ask<QString>(
            target, [fileName, taken, details] { return Save(fileName, *taken, details); },
            [write, settled, report](const QString& reason) {
                write->deleteLater();
                settled();
                report(reason);
            });
        settled();
    };
    // A look at the folder first: one that answers is written to at once
    // (the write may take long for details, and says nothing while it runs);
    // one that does not is reported now.
    auto* look = new fs_questions::QuestionSlot(&owner);
    const bool answered = look->Ask<bool>(
        folder,
        [folder] {
            struct stat info {};
            return ::stat(folder.constData(), &info) == 0;
        },
        [look, startWriting](bool) {
            look->deleteLater();
            startWriting();
        });
    if (answered) return;
    settled();
    // Told in words only when the folder keeps silent: a folder that is just
    // slow to answer is written to without a message.
    QTimer::singleShot(fs_questions::kNotice, look, [look, told, fileName, &texts] {
        if (!look->Waiting()) return;
        *told = true;
        toolkit::RunGuarded([&] {
            toolkit::MessageBox(QString::fromUtf8(texts.saveWaits) + QLatin1Char('\n') + fileName);
        });
    });
}
