// Takes pictures of the help and the about window as the main window's menu
// opens them, without a display:
//
//   kelmora_screenshot_help_about SETTINGS_FILE HELP.png ABOUT.png
//
// It runs in a temporary working directory holding a copy of SETTINGS_FILE,
// so the texts are those of the language that file names.

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "main_window/u_menu.h"
#include "screenshot_session.h"
#include "windows/u_hilfe.h"
#include "windows/u_ueber.h"

namespace {

// Triggers `item`, waits until the window it opens is active, saves that
// window's picture to `output` and closes the window again. False when the
// window did not come up or the picture could not be written.
template <class T>
bool Grab(QAction* item, const QPointer<T>& instance, const QString& output) {
    bool saved = false;
    QTimer::singleShot(0, item, [&] {
        const bool active =
            QTest::qWaitFor([&] { return instance && QApplication::activeWindow() == instance; });
        if (!instance) return;
        if (active) {
            QTest::qWait(100);
            saved = SavePicture(*instance, output);
        } else {
            std::fprintf(stderr, "the window for %s did not come up\n", qPrintable(output));
        }
        instance->Close();
    });
    item->trigger();
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    ScreenshotSession session(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SETTINGS_FILE HELP.png ABOUT.png\n", argv[0]);
        return 2;
    }
    const QString help = AbsoluteArgument(argv[2]);
    const QString about = AbsoluteArgument(argv[3]);
    if (!session.ReadSettingsCopy(argv[1]) || !session.ShowMainWindow()) return 1;

    const TF_Menu& form = session.MainWindow().Form();
    const bool helpSaved = Grab(form.Men_Hilfe, F_Hilfe, help);
    const bool aboutSaved = Grab(form.Men_Ueber, F_Ueber, about);
    if (!helpSaved || !aboutSaved) return 1;
    std::printf("%s\n%s\n", argv[2], argv[3]);
    return 0;
}
