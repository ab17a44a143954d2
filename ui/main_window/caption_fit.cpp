#include "main_window/caption_fit.h"

#include <QWidget>

namespace {

constexpr double kSmallestPointSize = 7.0;
constexpr double kStep = 0.5;

}  // namespace

void ShrinkFontToFit(QWidget& control) {
    QFont font = control.font();
    // Faces set in pixels have no point size; they are left as they are.
    if (font.pointSizeF() <= 0) return;
    while (control.sizeHint().width() > control.width() &&
           font.pointSizeF() - kStep >= kSmallestPointSize) {
        font.setPointSizeF(font.pointSizeF() - kStep);
        control.setFont(font);
    }
}
