// Runs a GoogleTest binary of a widget-free library (core, search, details)
// inside a bare QCoreApplication: no platform plugin and no widgets, so the
// tests run as these libraries promise to, without a window.

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
