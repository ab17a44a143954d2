#include "widgets/answering_directory.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <chrono>

#include "file_system_questions.h"
#include "subfolders.h"

namespace {

// Long enough for a slow share, short enough not to feel like a hang; the
// window runs events while it passes.
constexpr auto kAnswerLimit = std::chrono::milliseconds(400);

// What the dialog's own threads do first: open the directory and read its
// listing. True once `path` has answered, whatever it answered.
bool Answers(const QByteArray& path) {
    fs_questions::QuestionSlot reads;
    bool answered = false;
    const auto note = [&answered](bool) { answered = true; };
    if (reads.Ask<bool>(
            path, [path] { return ReadSubfolders(path).opened; }, note))
        return true;
    // The answer comes through the event loop; the slot's end drops a late one.
    QElapsedTimer waited;
    waited.start();
    while (!answered && waited.elapsed() < kAnswerLimit.count()) {
        QEventLoop slice;
        QTimer::singleShot(fs_questions::kSlice, &slice, &QEventLoop::quit);
        slice.exec();
    }
    return answered;
}

}  // namespace

QString AnsweringDirectory(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        if (!candidate.isEmpty() && Answers(QFile::encodeName(candidate))) return candidate;
    }
    return QStringLiteral("/");
}
