#include "widgets/folder_completion.h"

#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <algorithm>

#include "file_name_text.h"
#include "file_system_questions.h"
#include "subfolders.h"

namespace {

// The full path a completion puts into the field; the popup shows the name.
constexpr int kPathRole = Qt::UserRole + 1;

bool WantsHidden(const QString& typed) {
    return typed.section(QLatin1Char('/'), -1).startsWith(QLatin1Char('.'));
}

// Owned by the field; lives on its thread.
class FolderCompletion : public QObject {
  public:
    explicit FolderCompletion(QLineEdit& edit)
        : QObject(&edit),
          edit_(edit),
          folders_(new QStandardItemModel(this)),
          completer_(new QCompleter(folders_, &edit)),
          reads_(new fs_questions::QuestionSlot(this)) {
        folders_->setObjectName(QStringLiteral("folderCompletionModel"));
        completer_->setCaseSensitivity(Qt::CaseSensitive);
        completer_->setCompletionRole(kPathRole);
        edit.setCompleter(completer_);
        connect(&edit, &QLineEdit::textEdited, this, &FolderCompletion::Typed);
    }

  private:
    // The folder of what is typed is read once; typing on inside it only
    // narrows what is offered (QCompleter's own prefix).
    void Typed(const QString& typed) {
        const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash < 0 ? QString() : typed.left(slash + 1);
        if (folder.isEmpty()) {
            reads_->Drop();
            Offer({}, {}, false);
            return;
        }
        if (folder == listed_) {
            if (WantsHidden(typed) != hidden_) Offer(listed_, names_, WantsHidden(typed));
            return;
        }
        if (folder == asked_ && reads_->Waiting()) return;
        asked_ = folder;
        const QByteArray path = QFile::encodeName(folder);
        reads_->Ask<Subfolders>(
            path, [path] { return ReadSubfolders(path); },
            [this, folder](Subfolders found) { Read(folder, std::move(found.names)); });
    }

    void Read(const QString& folder, QList<QByteArray> names) {
        std::sort(names.begin(), names.end());
        const QString typed = edit_.text();
        Offer(folder, std::move(names), WantsHidden(typed));
        // Read after the keystroke that asked, which found nothing to offer:
        // the popup is opened here.
        if (edit_.hasFocus() && typed.startsWith(folder)) {
            completer_->setCompletionPrefix(typed);
            completer_->complete();
        }
    }

    void Offer(const QString& folder, QList<QByteArray> names, bool hidden) {
        listed_ = folder;
        names_ = std::move(names);
        hidden_ = hidden;
        folders_->clear();
        for (const QByteArray& name : names_) {
            if (!hidden && name.startsWith('.')) continue;
            auto* item = new QStandardItem(FileNameText(name));
            item->setData(folder + FileNameText(name), kPathRole);
            item->setEditable(false);
            folders_->appendRow(item);
        }
    }

    QLineEdit& edit_;
    QStandardItemModel* folders_;
    QCompleter* completer_;
    fs_questions::QuestionSlot* reads_;
    QString asked_;   // the folder last asked for
    QString listed_;  // the folder whose subfolders are offered, ending in "/"
    QList<QByteArray> names_;
    bool hidden_ = false;  // hidden subfolders are offered
};

}  // namespace

void SetUpFolderCompletion(QLineEdit& edit) { new FolderCompletion(edit); }
