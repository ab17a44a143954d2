// What every screenshot tool does around the window it draws: an offscreen
// application named and marked as the program is, a temporary working
// directory holding a copy of the settings file given, read as at start, the
// main window opened there as a user meets it, and the picture saved as a
// PNG file.

#pragma once

#include <QString>
#include <optional>

#include "kelmora_application.h"
#include "main_window_session.h"

class QWidget;

class ScreenshotSession {
  public:
    // Runs on the offscreen platform unless QT_QPA_PLATFORM names another.
    ScreenshotSession(int& argc, char** argv);

    // Copies `settingsFile` into a fresh working directory, makes it the
    // current one and reads the settings. False, said on stderr, when the
    // file cannot be copied or read.
    bool ReadSettingsCopy(const char* settingsFile);

    // The main window in that working directory, shown and active; false,
    // said on stderr, when it did not become active. After ReadSettingsCopy.
    bool ShowMainWindow();
    // After ReadSettingsCopy.
    test_support::MainWindowSession& MainWindow() { return *mainWindow_; }

  private:
    static int& OffscreenUnlessSet(int& argc);

    KelmoraApplication application_;
    std::optional<test_support::MainWindowSession> mainWindow_;
};

// Saves `window` as drawn to `output` (its directory made if missing).
// False, said on stderr, when the file cannot be written.
bool SavePicture(QWidget& window, const QString& output);

// The absolute form of a path given on the command line.
QString AbsoluteArgument(const char* argument);
