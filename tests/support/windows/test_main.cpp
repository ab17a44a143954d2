// Runs a GoogleTest binary inside the program's application object on the
// offscreen platform, so tests can drive the real windows without a display.

#include <gtest/gtest.h>

#include "kelmora_application.h"
#include "message_box_catcher.h"
#include "toolkit.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings in memory: the tone reads the desktop's switch for event sounds,
    // and GLib's usual back end would tie the process to the session bus (a
    // test's own bus that ends would end the test with SIGTERM).
    if (qEnvironmentVariableIsEmpty("GSETTINGS_BACKEND")) qputenv("GSETTINGS_BACKEND", "memory");
    KelmoraApplication app(argc, argv);
    KelmoraApplication::setApplicationName(QStringLiteral("Kelmora"));
    toolkit::SetApplicationTitle(QStringLiteral("Kelmora"));
    InstallUnansweredBoxWatchdog();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
