#include "widgets/program_logo.h"

#include <QtGlobal>

// The resources live in a static library; registering them by hand keeps them
// from being dropped by the linker in programs that never name them.
static void InitArtwork() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(artwork);
        return true;
    }();
    Q_UNUSED(registered);
}

QPixmap ProgramLogo() {
    InitArtwork();
    return QPixmap(QStringLiteral(":/kelmora/kelmora-logo.png"));
}

QIcon ProgramIcon() {
    InitArtwork();
    QIcon icon;
    icon.addFile(QStringLiteral(":/kelmora/kelmora-icon.png"));
    icon.addFile(QStringLiteral(":/kelmora/kelmora-logo.png"));
    return icon;
}
