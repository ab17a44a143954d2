// Takes a picture of the splash window as the program shows it at start,
// without a display:
//
//   kelmora_screenshot_splash SETTINGS_FILE OUTPUT.png
//
// It runs in a temporary working directory holding a copy of SETTINGS_FILE
// and ends before the splash time is over, so the main window never opens.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <cstdio>

#include "kelmora_application.h"
#include "program_logo.h"
#include "u_global.h"
#include "u_start.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    KelmoraApplication app(argc, argv);
    KelmoraApplication::setApplicationDisplayName(QStringLiteral("Kelmora"));
    KelmoraApplication::setWindowIcon(ProgrammIcon());
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SETTINGS_FILE OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString settings = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();

    const QTemporaryDir workingDirectory;
    if (!workingDirectory.isValid() ||
        !QFile::copy(settings, workingDirectory.filePath(QString::fromLatin1(kIniName))) ||
        !QDir::setCurrent(workingDirectory.path())) {
        std::fprintf(stderr, "cannot prepare a working directory with %s\n", argv[1]);
        return 1;
    }
    IniLesen();
    if (IniMissing || IniFehler || SplashZeit < 1000) {
        std::fprintf(stderr, "%s needs a splash time of a second or more\n", argv[1]);
        return 1;
    }

    const auto splash = CreateForm<TF_Start>();
    F_Start = splash.get();
    splash->Zeigen();
    const bool shown = QTest::qWaitForWindowExposed(splash.get());
    QTest::qWait(200);
    QDir().mkpath(QFileInfo(output).absolutePath());
    const bool saved = shown && splash->grab().save(output, "PNG");
    splash->Timer1->stop();
    F_Start = nullptr;
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s\n", argv[2]);
    return 0;
}
