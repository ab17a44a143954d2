// Takes a picture of the splash window as the program shows it at start,
// without a display:
//
//   kelmora_screenshot_splash SETTINGS_FILE OUTPUT.png
//
// It runs in a temporary working directory holding a copy of SETTINGS_FILE
// and ends before the splash time is over, so the main window never opens.

#include <QTest>
#include <QTimer>
#include <cstdio>

#include "screenshot_session.h"
#include "u_global.h"
#include "u_start.h"

int main(int argc, char** argv) {
    ScreenshotSession session(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SETTINGS_FILE OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString output = AbsoluteArgument(argv[2]);
    if (!session.ReadSettingsCopy(argv[1])) return 1;
    if (Settings.SplashZeit < 1000) {
        std::fprintf(stderr, "%s needs a splash time of a second or more\n", argv[1]);
        return 1;
    }

    const auto splash = CreateForm<TF_Start>();
    F_Start = splash.get();
    splash->Show();
    const bool shown = QTest::qWaitForWindowExposed(splash.get());
    QTest::qWait(200);
    const bool saved = shown && SavePicture(*splash, output);
    splash->Timer1->stop();
    F_Start = nullptr;
    if (!saved) return 1;
    std::printf("%s\n", argv[2]);
    return 0;
}
