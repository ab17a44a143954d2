// Runs a GoogleTest binary inside the program's application object on the
// offscreen platform, so tests can drive the real windows without a display.

#include <gtest/gtest.h>

#include "kelmora_application.h"
#include "message_box_catcher.h"
#include "toolkit.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    KelmoraApplication app(argc, argv);
    KelmoraApplication::setApplicationName(QStringLiteral("Kelmora"));
    toolkit::SetApplicationTitle(QStringLiteral("Kelmora"));
    InstallUnansweredBoxWatchdog();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
