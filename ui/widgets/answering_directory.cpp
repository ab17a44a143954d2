#include "widgets/answering_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <chrono>
#include <memory>

#include "off_thread.h"
#include "platform/unique_fd.h"
#include "toolkit.h"

namespace {

// Long enough for a slow share, short enough not to feel like a hang; the
// window runs events while it passes.
constexpr auto kAnswerLimit = std::chrono::milliseconds(400);

// What the dialog's own threads do first: look the directory up, open it and
// read its listing. Returns once each call has returned, whatever the outcome.
bool Answers(const QByteArray& path) {
    const UniqueFd dir(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) {
        constexpr std::size_t kBytes = 4096;
        const auto buffer = std::make_unique_for_overwrite<char[]>(kBytes);
        (void)::getdents64(dir.get(), buffer.get(), kBytes);
    }
    return true;
}

}  // namespace

QString AnsweringDirectory(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty()) continue;
        const QByteArray path = QFile::encodeName(candidate);
        if (off_thread::AskWithin<bool>([path] { return Answers(path); }, kAnswerLimit,
                                        toolkit::ProcessMessages)) {
            return candidate;
        }
    }
    return QStringLiteral("/");
}
