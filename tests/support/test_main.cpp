// Runs a GoogleTest binary inside a QApplication on the offscreen platform, so
// tests can drive the real windows without a display.

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmora"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
