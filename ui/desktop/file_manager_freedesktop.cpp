// The freedesktop.org way: org.freedesktop.FileManager1.ShowItems and
// ShowItemProperties on the session bus, called asynchronously; when
// ShowItems fails (no bus, no service, an error reply) the file's folder goes
// to the default handler, which reports what fails (desktop_opener.h).

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <utility>

#include "desktop/desktop_opener.h"
#include "desktop/file_manager.h"
#include "platform/working_directory.h"
#include "result_line_parts.h"

namespace file_manager {
namespace {

// Empty: the desktop's default handler.
FolderOpener& CurrentOpener() {
    static FolderOpener opener;
    return opener;
}

QUrl FolderOf(const QByteArray& absolutePath) {
    const QByteArray folder = absolutePath.left(absolutePath.lastIndexOf('/') + 1);
    return QUrl::fromEncoded(FileUri(folder).toLatin1(), QUrl::StrictMode);
}

// Calls `method` with the file's URL; `failed` runs when no file manager
// answers.
void CallFileManager(const QString& method, const QByteArray& absolutePath,
                     std::function<void()> failed) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        failed();
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                       QStringLiteral("org.freedesktop.FileManager1"), method);
    call << QStringList{FileUri(absolutePath)} << QString();
    // Owned by the application until the reply has come, then freed.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [failed = std::move(failed)](QDBusPendingCallWatcher* finished) {
                         if (finished->isError()) failed();
                         finished->deleteLater();
                     });
}

void OpenUrl(const QUrl& url, const InterfaceTexts& language) {
    // Copied, so an opener that replaces itself cannot pull the function from
    // under its own call.
    const FolderOpener opener = CurrentOpener();
    if (opener) {
        opener(url);
    } else {
        desktop_opener::Open(url, language);
    }
}

}  // namespace

QByteArray AbsolutePath(const QByteArray& path) {
    if (path.startsWith('/')) return path;
    return WorkingDirectoryBytes() + '/' + path;
}

QString FileUri(const QByteArray& absolutePath) {
    return QStringLiteral("file://") + QString::fromLatin1(absolutePath.toPercentEncoding("/"));
}

FolderOpener SetFolderOpener(FolderOpener opener) {
    return std::exchange(CurrentOpener(), std::move(opener));
}

void OpenItem(const QByteArray& resultLine, const InterfaceTexts& language) {
    const QString uri = FileUri(AbsolutePath(resultLine));
    OpenUrl(QUrl::fromEncoded(uri.toLatin1(), QUrl::StrictMode), language);
}

void ShowItem(const QByteArray& resultLine, const InterfaceTexts& language) {
    if (SplitResultLine(resultLine).directory.isEmpty()) return;
    const QByteArray path = AbsolutePath(resultLine);
    const QUrl folder = FolderOf(path);
    CallFileManager(QStringLiteral("ShowItems"), path,
                    [folder, language = &language] { OpenUrl(folder, *language); });
}

void ShowProperties(const QByteArray& resultLine, std::function<void()> noAnswer) {
    CallFileManager(QStringLiteral("ShowItemProperties"), AbsolutePath(resultLine),
                    std::move(noAnswer));
}

}  // namespace file_manager
