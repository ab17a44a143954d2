/*
 * Lets the template find the remaining range, then cuts it from the QString by offset.
 */
#include "trimmed.h"

QString Trimmed(const QString& text) {
    const std::u16string_view units(QStringView(text).utf16(),
                                    static_cast<std::size_t>(text.size()));
    const std::u16string_view rest = Trimmed(units);
    return text.mid(rest.data() - units.data(), static_cast<qsizetype>(rest.size()));
}
