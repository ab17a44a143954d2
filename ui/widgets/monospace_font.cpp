#include "widgets/monospace_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

namespace {

// Narrow, wide, punctuation, digits and the German letters of the labels.
constexpr char16_t kSample[] = u"iMW.:l 0_äöüßÄÖÜ";

// The family the font really resolves to, so that text formats naming it by
// family get the same font and no substitution picks another one.
QFont Resolved(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    font.setFamily(QFontInfo(font).family());
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // No ligatures: Nimbus Mono PS (Courier's stand-in) draws "ff" in one
    // cell, which moved the value after "Letzter Zugriff:" one column left.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

}  // namespace

bool HasEqualAdvances(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('M'));
    for (const char16_t c : kSample) {
        if (c != 0 && metrics.horizontalAdvance(QChar(c)) != advance) return false;
    }
    return advance > 0;
}

QFont MonospaceFont(int pixelSize) {
    const QString courier = QStringLiteral("Courier New");
    if (QFontDatabase::hasFamily(courier)) {
        const QFont font = Resolved(QFont(courier), pixelSize);
        if (HasEqualAdvances(font)) return font;
    }
    const QFont system = Resolved(QFontDatabase::systemFont(QFontDatabase::FixedFont), pixelSize);
    if (HasEqualAdvances(system)) return system;
    // The system's choice is proportional (a font configuration without a
    // monospace alias): those marked fixed first, then every other family.
    const QStringList families = QFontDatabase::families();
    for (const bool marked : {true, false}) {
        for (const QString& family : families) {
            if (QFontDatabase::isFixedPitch(family) != marked) continue;
            const QFont font = Resolved(QFont(family), pixelSize);
            if (HasEqualAdvances(font)) return font;
        }
    }
    return system;
}
