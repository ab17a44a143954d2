#include "label_font.h"

#include <QFontDatabase>

QFont RundeSchrift(int pixelHeight) {
    static const QString kArialRounded = QStringLiteral("Arial Rounded MT Bold");
    QFont font;
    if (QFontDatabase::hasFamily(kArialRounded)) {
        // The face is bold by design; asking for bold on top would embolden it twice.
        font.setFamily(kArialRounded);
    } else {
        font.setFamily(QStringLiteral("Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
        font.setBold(true);
    }
    font.setFixedPitch(false);
    font.setPixelSize(pixelHeight);
    return font;
}
