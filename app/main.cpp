// The program's entry. Until the windows exist it only loads the settings.

#include "u_global.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Kelmora"));
    IniLesen();
    return 0;
}
