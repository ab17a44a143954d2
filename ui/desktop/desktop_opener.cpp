#include "desktop/desktop_opener.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "desktop/desktop_apps.h"
#include "desktop/open_failure.h"
#include "file_system_questions.h"

namespace desktop_opener {
namespace {

struct RunEnd {
    std::optional<int> status;  // empty while still running at the watch's end
    bool started = true;        // false: the program could not be run
    QByteArray output;          // standard output, when read
};

// Runs `program` as a child the window does not wait for. `done` gets its end,
// or, once kWatchMilliseconds have passed, an end without status; it is called
// once, from the event loop. The process object lives until the program ends
// (when the application ends first, Qt ends the opener; what it started stays).
void RunWatched(const QString& program, const QStringList& arguments, bool readOutput,
                std::function<void(const RunEnd&)> done) {
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(readOutput ? QProcess::ForwardedErrorChannel
                                              : QProcess::ForwardedChannels);
    auto pending = std::make_shared<std::function<void(const RunEnd&)>>(std::move(done));
    // Called outside the process's own signals, as `done` may open a modal box.
    const auto finish = [pending](const RunEnd& end) {
        if (!*pending) return;
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [report = std::exchange(*pending, {}), end] { report(end); });
    };
    QTimer::singleShot(kWatchMilliseconds, process, [finish] { finish(RunEnd{}); });
    QObject::connect(process, &QProcess::finished, process,
                     [process, finish](int code, QProcess::ExitStatus exit) {
                         finish(RunEnd{exit == QProcess::NormalExit ? code : 128, true,
                                       process->readAllStandardOutput()});
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, finish](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) return;
                         finish(RunEnd{std::nullopt, false, {}});
                         process->deleteLater();
                     });
    process->start();
}

// xdg-open's status when it found no program for the type ("no method
// available"); 4 says that the one it found failed.
constexpr int kNoProgramStatus = 3;

QString Shown(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.toString(); }

bool IsFolder(const QUrl& url) { return url.path().endsWith(QLatin1Char('/')); }

// Names the file's type as the desktop does. The type is read from the file's
// content, off the window's thread, as the file may lie on a mount that does
// not answer; the message comes once it does.
void ReportNoProgram(const QUrl& url, const InterfaceTexts& language) {
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    // Owned by the application until its answer has come.
    auto* slot = new fs_questions::QuestionSlot(QCoreApplication::instance());
    slot->Ask<QByteArray>(
        path, [path] { return MimeTypeOf(path); },
        [slot, url, language = &language](const QByteArray& type) {
            slot->deleteLater();
            ReportOpenFailure(*language, Shown(url), OpenFailure::NoProgram, kNoProgramStatus,
                              TypeDescription(type));
        });
}

void RunOpener(const QUrl& url, const InterfaceTexts& language) {
    RunWatched(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}, false,
               [url, language = &language](const RunEnd& end) {
                   if (!end.started) {
                       ReportOpenFailure(*language, Shown(url), OpenFailure::NotStarted);
                   } else if (end.status == kNoProgramStatus && IsFolder(url)) {
                       ReportOpenFailure(*language, Shown(url), OpenFailure::NoFolderOpener);
                   } else if (end.status == kNoProgramStatus && url.isLocalFile()) {
                       ReportNoProgram(url, *language);
                   } else if (end.status && *end.status != 0) {
                       ReportOpenFailure(*language, Shown(url), OpenFailure::Failed, *end.status);
                   }
               });
}

}  // namespace

void Open(const QUrl& url, const InterfaceTexts& language) {
    if (!IsFolder(url)) {
        RunOpener(url, language);
        return;
    }
    // Asked first, so a desktop that names Kelmora for folders does not get a
    // second, empty Kelmora window over this one.
    RunWatched(
        QStringLiteral("xdg-mime"),
        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("inode/directory")},
        true, [url, language = &language](const RunEnd& end) {
            if (end.output.trimmed().startsWith(kDesktopId)) {
                ReportOpenFailure(*language, Shown(url), OpenFailure::NoFileManager);
            } else {
                RunOpener(url, *language);
            }
        });
}

}  // namespace desktop_opener
