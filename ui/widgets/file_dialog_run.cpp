#include "widgets/file_dialog_run.h"

#include <QDir>
#include <QFileSystemModel>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "file_name_text.h"
#include "file_system_questions.h"
#include "platform/empty_folder.h"
#include "widgets/answering_directory.h"

namespace {

// Dialogs of one kind made at most: each holds a helper thread, and one
// stuck on a dead mount holds it until the mount answers. Past this a closed
// one is reused even if its helper still waits; it then shows empty listings
// until the mount answers, and the window goes on.
constexpr int kDialogsPerKind = 4;

struct Pooled {
    QPointer<AnsweringFileDialog> dialog;
    // Closed, and its helper thread has finished all it was asked.
    bool resting = false;
};

// Never destroyed, nor are the dialogs it holds: what they hold may be
// waiting for the kernel when the program ends.
std::vector<Pooled>& Pool() {
    static auto* pool = new std::vector<Pooled>;
    return *pool;
}

// The empty folder once it has been made; empty when it could not be.
std::optional<QString>& RestFolder() {
    static std::optional<QString> folder;
    return folder;
}

Pooled* EntryOf(const AnsweringFileDialog* dialog) {
    for (Pooled& entry : Pool()) {
        if (entry.dialog == dialog) return &entry;
    }
    return nullptr;
}

// A closed dialog goes to the empty folder; its listing's arrival (watched
// from the dialog's making) marks it resting.
void SendToRest(AnsweringFileDialog& dialog) {
    const std::optional<QString>& folder = RestFolder();
    if (!folder) return;  // sent once the folder is made
    if (folder->isEmpty()) {
        EntryOf(&dialog)->resting = true;
        return;
    }
    dialog.setDirectory(*folder);
}

// Made once, through the questions; the dialogs closed meanwhile follow.
void MakeRestFolder() {
    static auto* made = new fs_questions::QuestionSlot;
    if (RestFolder() || made->Waiting()) return;
    const QByteArray path = EmptyFolderPath();
    made->Ask<bool>(
        path, [path] { return MakeEmptyFolder(path); },
        [path](bool ok) {
            // As Qt's model names the folder it has listed.
            RestFolder() = ok ? QDir::cleanPath(FileNameText(path)) : QString();
            for (Pooled& entry : Pool()) {
                if (entry.dialog && !entry.dialog->isVisible()) SendToRest(*entry.dialog);
            }
        });
}

AnsweringFileDialog& NewDialog(AnsweringFileDialog::Kind kind) {
    auto* dialog = new AnsweringFileDialog(kind);
    Pool().push_back({dialog, false});
    // Qt's own model of the dialog: only its signal that a folder's listing
    // has arrived is watched. Without it the dialog can never be told
    // resting, and each opening makes a new one; Qt has had it for years.
    if (auto* model = dialog->findChild<QFileSystemModel*>()) {
        QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                         [dialog](const QString& path) {
                             const std::optional<QString>& folder = RestFolder();
                             if (folder && path == *folder && !dialog->isVisible()) {
                                 EntryOf(dialog)->resting = true;
                             }
                         });
    }
    return *dialog;
}

// A resting dialog of the kind, else a new one. Without the empty folder, or
// with kDialogsPerKind made already, a closed one of the kind as it is.
AnsweringFileDialog& DialogFor(AnsweringFileDialog::Kind kind) {
    Pooled* closed = nullptr;
    int made = 0;
    for (Pooled& entry : Pool()) {
        if (!entry.dialog || entry.dialog->DialogKind() != kind) continue;
        ++made;
        if (entry.resting) {
            entry.resting = false;
            return *entry.dialog;
        }
        if (closed == nullptr && !entry.dialog->isVisible()) closed = &entry;
    }
    const bool noFolder = RestFolder() && RestFolder()->isEmpty();
    if (closed != nullptr && (noFolder || made >= kDialogsPerKind)) return *closed->dialog;
    return NewDialog(kind);
}

// The history without the folders that do not answer, nor the empty one.
void LeaveOutSilentHistory(AnsweringFileDialog& dialog) {
    QStringList kept;
    for (const QString& entry : dialog.history()) {
        if (RestFolder() && entry == *RestFolder()) continue;
        if (AnsweringDirectory({entry}) == entry) kept << entry;
    }
    if (kept != dialog.history()) dialog.setHistory(kept);
}

}  // namespace

QString RunFileDialog(QWidget* parent, const FileDialogRequest& request) {
    MakeRestFolder();
    AnsweringFileDialog& dialog = DialogFor(request.kind);
    const QPointer<AnsweringFileDialog> guard(&dialog);
    // A child of the window while open, to stay above it; never destroyed
    // with it.
    dialog.setParent(parent, dialog.windowFlags());
    LeaveOutSilentHistory(dialog);
    dialog.Prepare(request.title, request.folder, request.name, request.waitNote);
    const int result = dialog.exec();
    if (!guard) return {};
    const QString chosen = result == QDialog::Accepted ? dialog.Chosen() : QString();
    dialog.setParent(nullptr, dialog.windowFlags());
    SendToRest(dialog);
    return chosen;
}
