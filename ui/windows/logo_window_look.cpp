/*
 * Sets fonts and colours through QFont and QPalette, with no style sheet involved. BlueLabel takes
 * its font from RoundFont and returns a label owned by its parent, still without text or position,
 * which the caller supplies.
 */
#include "windows/logo_window_look.h"

#include <QColor>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>

QFont RoundFont(int pixelHeight) {
    static const QString kArialRounded = QStringLiteral("Arial Rounded MT Bold");
    QFont font;
    if (QFontDatabase::hasFamily(kArialRounded)) {
        // The face is bold by design; asking for bold on top would embolden it twice.
        font.setFamily(kArialRounded);
    } else {
        // The style hint steers Qt to another sans-serif face if this family is missing.
        font.setFamily(QStringLiteral("Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
        font.setBold(true);
    }
    font.setFixedPitch(false);
    font.setPixelSize(pixelHeight);
    return font;
}

QLabel* BlueLabel(QWidget* parent, int pixelHeight, Qt::Alignment horizontal) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setFont(RoundFont(pixelHeight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    return label;
}

void YellowBackground(QWidget& window) {
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 153));
    window.setPalette(palette);
    // The palette only holds the colour; a child widget would not paint it without this.
    window.setAutoFillBackground(true);
}
