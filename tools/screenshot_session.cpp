/*
 * Sets up the application, opens the main window on the settings given and saves windows as
 * pictures. ReadSettingsCopy must come before ShowMainWindow, which relies on the session it puts
 * into `mainWindow_`. Failures are reported on stderr where they occur, so callers only need to
 * stop.
 */
#include "screenshot_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

#include "toolkit.h"
#include "widgets/program_logo.h"

// The platform is chosen when the application object is made, so the
// variable is set on the way to its constructor.
int& ScreenshotSession::OffscreenUnlessSet(int& argc) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

ScreenshotSession::ScreenshotSession(int& argc, char** argv)
    : application_(OffscreenUnlessSet(argc), argv) {
    toolkit::SetApplicationTitle(QStringLiteral("Kelmora"));
    KelmoraApplication::setWindowIcon(ProgramIcon());
}

bool ScreenshotSession::ReadSettingsCopy(const char* settingsFile) {
    QFile file(AbsoluteArgument(settingsFile));
    // A file that cannot be opened and an empty one both end up as empty bytes and are refused
    // alike.
    const QByteArray settings = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (settings.isEmpty()) {
        std::fprintf(stderr, "cannot read %s\n", settingsFile);
        return false;
    }
    mainWindow_.emplace(settings);
    if (!mainWindow_->ReadSettings()) {
        std::fprintf(stderr, "cannot read the settings of %s\n", settingsFile);
        return false;
    }
    return true;
}

bool ScreenshotSession::ShowMainWindow() {
    if (mainWindow_->ShowWindow()) return true;
    std::fprintf(stderr, "the main window did not become active\n");
    return false;
}

bool SavePicture(QWidget& window, const QString& output) {
    // If the directory cannot be made, the save below fails and reports it.
    QDir().mkpath(QFileInfo(output).absolutePath());
    if (window.grab().save(output, "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
    return false;
}

// Relative paths resolve against the current directory, so output paths must be converted before
// ReadSettingsCopy changes it.
QString AbsoluteArgument(const char* argument) {
    return QFileInfo(QString::fromLocal8Bit(argument)).absoluteFilePath();
}
