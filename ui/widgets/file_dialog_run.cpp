#include "widgets/file_dialog_run.h"

#include <sys/syscall.h>

#include <QDir>
#include <QFile>
#include <QUrl>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "widgets/answering_directory.h"

namespace {

// Qt names each thread after its class; the kernel keeps 15 bytes of it.
constexpr const char* kGathererThreadName = "QFileInfoGather";

// True when every gatherer thread of the process waits for work (in a futex),
// none in a system call of the file system.
bool GatherersIdle() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const std::string base = "/proc/self/task/" + task.toStdString();
        std::string name;
        std::getline(std::ifstream(base + "/comm"), name);
        if (name != kGathererThreadName) continue;
        long call = -1;
        // A thread that is running, or gone meanwhile, reads as busy or not
        // at all; "running" is no number.
        if (!(std::ifstream(base + "/syscall") >> call)) return false;
        if (call != SYS_futex) return false;
    }
    return true;
}

// Closed dialogs waiting to be destroyed; never destroyed itself, as what it
// holds may be waiting for the kernel when the program ends.
std::vector<std::unique_ptr<QFileDialog>>& Kept() {
    static auto* kept = new std::vector<std::unique_ptr<QFileDialog>>;
    return *kept;
}

void DestroyOrKeep(std::unique_ptr<QFileDialog> dialog) {
    auto& kept = Kept();
    if (dialog) {
        // Not destroyed with the window it was opened from either.
        dialog->setParent(nullptr);
        kept.push_back(std::move(dialog));
    }
    if (!GatherersIdle()) return;
    // Qt writes its shared history when a dialog is destroyed.
    kept.clear();
}

// The history without the directories that do not answer.
void LeaveOutSilentHistory(QFileDialog& dialog) {
    QStringList kept;
    for (const QString& entry : dialog.history()) {
        if (AnsweringDirectory({entry}) == entry) kept << entry;
    }
    if (kept != dialog.history()) dialog.setHistory(kept);
}

}  // namespace

int RunFileDialog(std::unique_ptr<QFileDialog> dialog,
                  const std::function<void(QFileDialog&)>& take) {
    DestroyOrKeep(nullptr);
    LeaveOutSilentHistory(*dialog);
    const int result = dialog->exec();
    take(*dialog);
    DestroyOrKeep(std::move(dialog));
    return result;
}
