#include "datei_groesse.h"

#include <QLocale>
#include <cmath>

namespace {

// Bytes to the next unit, rounded to two decimals with halves to even. The
// order of the operations is part of the result: each unit is computed from
// the previous unit's rounded value, not from the byte count.
double NextUnit(double v) { return std::nearbyint(v * 0.0009765625 * 100) / 100; }

// At most 15 significant digits, no exponent, no trailing zeros, no group
// separators, the decimal separator of the locale in force.
QString Number(double v) {
    QString text = QString::number(v, 'g', 15);
    const QString dezimalzeichen = QLocale().decimalPoint();
    if (dezimalzeichen != QLatin1String(".")) text.replace(QLatin1Char('.'), dezimalzeichen);
    return text;
}

}  // namespace

QString DateiGroesse(double value) {
    QString text;
    if (value < 1024) text = Number(value) + QStringLiteral(" B");
    value = NextUnit(value);
    if (value >= 1 && value < 1024) text = Number(value) + QStringLiteral(" KB");
    value = NextUnit(value);
    if (value >= 1 && value < 1024) text = Number(value) + QStringLiteral(" MB");
    value = NextUnit(value);
    if (value >= 1 && value < 1024) text = Number(value) + QStringLiteral(" GB");
    value = NextUnit(value);
    if (value >= 1) text = Number(value) + QStringLiteral(" TB");
    return text;
}
